// Prints a digest of the answers to many seeded queries of every kind, one line per family of
// queries, so that builds for different systems, compilers and options can be compared to the
// last bit by comparing their output. Uses the public API only.
//
// Inputs come from an integer generator of its own (the standard distributions differ between
// library implementations), and every float is built from 24 random bits by exact scaling and one
// rounded placement. A call never takes two random arguments, since the order in which a
// compiler evaluates arguments is its own choice. Rotations are made from normalised random
// vectors, which only the basic operations and the square root round, so every line above the
// "angles." lines depends on IEEE arithmetic alone. The "angles." lines go through
// Rotation::FromAngle, whose sine and cosine come from the C library of the system, and may differ
// where those functions round differently.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "planar/planar.h"

namespace {

using planar::Aabb;
using planar::Rotation;
using planar::Shape;
using planar::Transform;
using planar::Vec2;

// SplitMix64: the same sequence from the same seed everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15u;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A float in [low, high]: 24 random bits scaled exactly into [0, 1), then placed.
  float Uniform(float low, float high) {
    const float unit = static_cast<float>(Next() >> 40) * 0x1p-24f;
    return low + (high - low) * unit;
  }

  // An integer in [0, n) for a small n > 0.
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }

  bool Chance(int32_t percent) { return Below(100) < percent; }

  Vec2 Point(float extent) { return {Uniform(-extent, extent), Uniform(-extent, extent)}; }

  // A unit vector; the square root and division that normalise it round the same everywhere.
  Vec2 Direction() {
    for (;;) {
      Vec2 v = Point(1.0f);
      if (v.LengthSquared() > 0.0625f) {
        v.Normalize();
        return v;
      }
    }
  }

  Rotation Turn() {
    const Vec2 d = Direction();
    return {d.y, d.x};
  }

  Transform Placement(float extent) { return {Point(extent), Turn()}; }

 private:
  uint64_t state_;
};

// FNV-1a over 32-bit words, fed byte by byte from the lowest.
class Digest {
 public:
  void Word(uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
      value_ ^= (word >> shift) & 0xFFu;
      value_ *= 0x100000001B3u;
    }
  }
  void Float(float v) { Word(std::bit_cast<uint32_t>(v)); }
  void Int(int32_t v) { Word(static_cast<uint32_t>(v)); }
  void Bool(bool v) { Word(v ? 1u : 0u); }
  void Point(Vec2 v) {
    Float(v.x);
    Float(v.y);
  }
  void Box(const Aabb& box) {
    Point(box.lower);
    Point(box.upper);
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325u;
};

// One output line: a family of queries, how many were asked and the digest of their answers.
struct Family {
  explicit Family(const char* familyName) : name(familyName) {}

  const char* name;
  int32_t queries = 0;
  Digest digest;
};

// The digest of the family digests printed so far, and their queries.
Digest subtotal;
int32_t subtotalQueries = 0;

void PrintLine(const char* name, int32_t queries, uint64_t digest) {
  std::printf("%-24s %8" PRId32 " queries  %016" PRIx64 "\n", name, queries, digest);
}

void Print(const Family& family) {
  PrintLine(family.name, family.queries, family.digest.Value());
  subtotal.Word(static_cast<uint32_t>(family.digest.Value()));
  subtotal.Word(static_cast<uint32_t>(family.digest.Value() >> 32));
  subtotalQueries += family.queries;
}

// Prints the subtotal as `name` and starts a new one.
void PrintSubtotal(const char* name) {
  PrintLine(name, subtotalQueries, subtotal.Value());
  subtotal = Digest();
  subtotalQueries = 0;
}

// One shape of each kind, rebuilt in place for every round.
struct ShapeSet {
  planar::CircleShape circle;
  planar::SegmentShape segment;
  planar::CapsuleShape capsule;
  planar::PolygonShape polygon;
  planar::PolylineShape polyline;

  static constexpr int32_t kKinds = 5;

  // Radius of a segment, polygon, polyline or capsule: the skin (thin), a larger rounded radius,
  // or none at all.
  static float SkinOrRounded(Random& random) {
    switch (random.Below(3)) {
      case 0:
        return planar::shapeSkin;
      case 1:
        return random.Uniform(0.02f, 0.5f);
      default:
        return 0.0f;
    }
  }

  // Builds kind `kind` (0 to 4) at random through its set-up routines, without angles.
  const Shape& Build(int32_t kind, Random& random) {
    switch (kind) {
      case 0:
        circle.radius = random.Chance(10) ? 0.0f : random.Uniform(0.05f, 1.5f);
        circle.center = random.Point(1.0f);
        return circle;
      case 1:
        segment.radius = SkinOrRounded(random);
        segment.start = random.Point(2.0f);
        segment.end = random.Chance(5) ? segment.start : random.Point(2.0f);
        segment.hasPrevVertex = random.Chance(50);
        segment.hasNextVertex = random.Chance(50);
        segment.prevVertex = random.Point(3.0f);
        segment.nextVertex = random.Point(3.0f);
        return segment;
      case 2: {
        const float radius = random.Uniform(0.05f, 1.0f);
        if (random.Chance(30)) {
          capsule.SetLength(radius, random.Uniform(0.0f, 3.0f));
        } else {
          const Vec2 start = random.Point(2.0f);
          capsule.SetEndpoints(radius, start, random.Chance(5) ? start : random.Point(2.0f));
        }
        return capsule;
      }
      case 3: {
        const int32_t form = random.Below(10);
        if (form == 0) {
          const Vec2 half = {random.Uniform(0.1f, 2.0f), random.Uniform(0.1f, 2.0f)};
          polygon.SetBox(half.x, half.y);
        } else if (form == 1) {
          const Vec2 a = random.Point(2.0f);
          polygon.SetSegment(a, random.Point(2.0f));
        } else {
          Vec2 points[planar::kMaxPolygonVertices];
          const int32_t count = 1 + random.Below(planar::kMaxPolygonVertices);
          const float extent = random.Uniform(0.1f, 3.0f);
          for (int32_t i = 0; i < count; ++i) {
            points[i] = random.Point(extent);
          }
          polygon.SetConvexHull(points, count);
        }
        polygon.radius = SkinOrRounded(random);
        return polygon;
      }
      default: {
        Vec2 points[12];
        const bool loop = random.Chance(40);
        const int32_t count = (loop ? 3 : 2) + random.Below(10);
        Vec2 at = random.Point(2.0f);
        for (int32_t i = 0; i < count; ++i) {
          points[i] = at;
          at += random.Point(1.5f);
        }
        if (loop) {
          polyline.MakeLoop(points, count);
        } else {
          polyline.MakeOpen(points, count);
          polyline.hasPrevVertex = random.Chance(50);
          polyline.hasNextVertex = random.Chance(50);
          polyline.prevVertex = random.Point(3.0f);
          polyline.nextVertex = random.Point(3.0f);
        }
        polyline.radius = SkinOrRounded(random);
        return polyline;
      }
    }
  }
};

// A point in `box` grown by a little on every side.
Vec2 PointAround(Random& random, const Aabb& box) {
  const Vec2 center = 0.5f * (box.lower + box.upper);
  const Vec2 reach = 0.5f * (box.upper - box.lower) + Vec2{0.1f, 0.1f};
  const Vec2 unit = random.Point(1.0f);
  return {center.x + reach.x * unit.x, center.y + reach.y * unit.y};
}

// Mass, bounds, point tests and ray casts of one shape at one placement. Rays come from afar
// toward points around a child's box, some of them short of it or of zero length; test points
// lie around the boxes.
void AskShape(const Shape& shape, const Transform& placement, Random& random, Family* mass,
              Family* bounds, Family* contains, Family* rays) {
  planar::MassProperties properties{};
  shape.ComputeMassProperties(&properties, random.Uniform(0.5f, 3.0f));
  mass->digest.Float(properties.mass);
  mass->digest.Point(properties.center);
  mass->digest.Float(properties.inertia);
  mass->digest.Float(properties.area);
  mass->queries += 1;

  Aabb childBox{};
  for (int32_t child = 0; child < shape.ChildCount(); ++child) {
    for (const bool margin : {false, true}) {
      shape.ComputeBounds(&childBox, placement, child, margin);
      bounds->digest.Box(childBox);
      bounds->queries += 1;
    }
    for (int32_t i = 0; i < 4; ++i) {
      const Vec2 target = PointAround(random, childBox);
      const Vec2 from = target + 6.0f * random.Direction();
      const Vec2 to =
          random.Chance(10) ? from : from + random.Uniform(0.8f, 2.0f) * (target - from);
      const planar::RayInput ray{from, to, random.Chance(20) ? random.Uniform(0.0f, 1.0f) : 1.0f};
      planar::RayHit hit{{-7.0f, -7.0f}, -7.0f};
      rays->digest.Bool(shape.RayCast(&hit, ray, placement, child));
      rays->digest.Point(hit.normal);
      rays->digest.Float(hit.fraction);
      rays->queries += 1;
    }
    if (random.Chance(50)) {
      contains->digest.Bool(shape.ContainsPoint(placement, PointAround(random, childBox)));
      contains->queries += 1;
    }
  }
  for (int32_t i = 0; i < 4; ++i) {
    const Vec2 point = placement.position + random.Point(i < 2 ? 0.5f : 3.0f);
    contains->digest.Bool(shape.ContainsPoint(placement, point));
    contains->queries += 1;
  }
}

void Shapes() {
  Random random(1);
  Family mass{"shapes.mass"};
  Family bounds{"shapes.bounds"};
  Family contains{"shapes.contains_point"};
  Family rays{"shapes.ray_cast"};
  ShapeSet shapes;
  for (int32_t round = 0; round < 2000; ++round) {
    for (int32_t kind = 0; kind < ShapeSet::kKinds; ++kind) {
      const Shape& shape = shapes.Build(kind, random);
      AskShape(shape, random.Placement(10.0f), random, &mass, &bounds, &contains, &rays);
    }
  }
  Print(mass);
  Print(bounds);
  Print(contains);
  Print(rays);
}

// The free functions of the common and shape headers.
void Helpers() {
  Random random(2);
  Family family{"geometry.helpers"};
  for (int32_t i = 0; i < 20000; ++i) {
    const Vec2 a = random.Point(4.0f);
    const Vec2 b = random.Chance(5) ? a : random.Point(4.0f);
    family.digest.Point(planar::NearestPointOnSegment(random.Point(6.0f), a, b));

    const planar::RayInput ray{random.Point(6.0f), random.Point(6.0f), random.Uniform(0.0f, 1.0f)};
    planar::RayHit hit{{-7.0f, -7.0f}, -7.0f};
    family.digest.Bool(planar::RayVsSegmentOneSided(&hit, ray, a, b));
    family.digest.Point(hit.normal);
    family.digest.Float(hit.fraction);

    Vec2 normal{-7.0f, -7.0f};
    float fraction = -7.0f;
    family.digest.Bool(planar::RayVsSegmentTwoSided(ray.from, ray.to, a, b, &normal, &fraction));
    family.digest.Point(normal);
    family.digest.Float(fraction);

    Vec2 points[planar::kMaxPolygonVertices];
    const int32_t count = 3 + random.Below(planar::kMaxPolygonVertices - 2);
    for (int32_t k = 0; k < count; ++k) {
      points[k] = random.Point(3.0f);
    }
    family.digest.Point(planar::ComputePolygonCentroid(points, count));

    const Transform placement = random.Placement(5.0f);
    const Vec2 p = random.Point(5.0f);
    family.digest.Point(placement.Apply(p));
    family.digest.Point(placement.ApplyInverse(p));
    family.queries += 5;
  }
  Print(family);
}

// Distance of random pairs of every two kinds: each pair asked four times with one cache while B
// moves a little between calls.
void AskDistance(planar::DistanceQuery query, const Transform& placementB, Random& random,
                 planar::GjkCache* cache, Family* family) {
  for (int32_t step = 3; step >= 0; --step) {
    query.transformB = placementB;
    query.transformB.position += static_cast<float>(step) * random.Point(0.05f);
    planar::DistanceResult result{};
    ComputeDistance(&result, cache, query);
    family->digest.Point(result.pointA);
    family->digest.Point(result.pointB);
    family->digest.Float(result.distance);
    family->digest.Int(result.iterations);
    family->digest.Float(cache->metric);
    family->digest.Int(cache->count);
    for (int32_t k = 0; k < cache->count; ++k) {
      family->digest.Int(cache->indexA[k]);
      family->digest.Int(cache->indexB[k]);
    }
    family->queries += 1;
  }
}

// The separation function of two sweeps from the cache of a distance call at t = 0, set up and
// then asked for the deepest vertices, and their separation, at several times.
void AskSeparation(const planar::GjkCache& cache, const planar::DistanceQuery& query,
                   const planar::MotionSweep& sweepA, const planar::MotionSweep& sweepB,
                   Random& random, Family* family) {
  planar::SeparationAxis axis{};
  family->digest.Float(axis.Setup(cache, &query.proxyA, sweepA, &query.proxyB, sweepB, 0.0f));
  family->digest.Int(static_cast<int32_t>(axis.kind));
  family->digest.Point(axis.axis);
  if (axis.kind != planar::SeparationKind::Points) {
    family->digest.Point(axis.localPoint);
  }
  family->queries += 1;
  for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    int32_t indexA = -7;
    int32_t indexB = -7;
    family->digest.Float(axis.FindDeepest(&indexA, &indexB, t));
    family->digest.Int(indexA);
    family->digest.Int(indexB);
    const int32_t vertexA = indexA >= 0 ? indexA : random.Below(query.proxyA.count);
    const int32_t vertexB = indexB >= 0 ? indexB : random.Below(query.proxyB.count);
    family->digest.Float(axis.Measure(vertexA, vertexB, t));
    family->queries += 2;
  }
}

// Distances and separation functions for pairs of every two kinds. With `turning` the sweeps
// turn, so every placement comes through Rotation::FromAngle; without it the sweeps only move,
// and the distance calls place the shapes at random turns of their own.
void Distances(Random& random, bool turning, Family* distance, Family* separation) {
  ShapeSet setA;
  ShapeSet setB;
  for (int32_t round = 0; round < 300; ++round) {
    for (int32_t kindA = 0; kindA < ShapeSet::kKinds; ++kindA) {
      for (int32_t kindB = 0; kindB < ShapeSet::kKinds; ++kindB) {
        const Shape& shapeA = setA.Build(kindA, random);
        const Shape& shapeB = setB.Build(kindB, random);
        planar::DistanceQuery query{};
        query.proxyA.Bind(&shapeA, random.Below(shapeA.ChildCount()));
        query.proxyB.Bind(&shapeB, random.Below(shapeB.ChildCount()));
        query.applyRadii = random.Chance(70);
        distance->digest.Int(query.proxyB.FarthestVertex(random.Point(1.0f)));

        planar::MotionSweep sweepA{};
        planar::MotionSweep sweepB{};
        for (planar::MotionSweep* sweep : {&sweepA, &sweepB}) {
          sweep->localCenter = random.Point(0.5f);
          sweep->startCenter = random.Point(3.0f);
          sweep->endCenter = sweep->startCenter + random.Point(3.0f);
          sweep->startAngle = turning ? random.Uniform(-4.0f, 4.0f) : 0.0f;
          sweep->endAngle = turning ? sweep->startAngle + random.Uniform(-2.0f, 2.0f) : 0.0f;
        }
        Transform startB{};
        sweepA.TransformAt(&query.transformA, 0.0f);
        sweepB.TransformAt(&startB, 0.0f);

        planar::GjkCache cache{};
        if (turning) {
          AskDistance(query, startB, random, &cache, distance);
        } else {
          planar::DistanceQuery turned = query;
          turned.transformA.rotation = random.Turn();
          AskDistance(turned, Transform{startB.position, random.Turn()}, random, &cache, distance);
          // The separation function starts from a cache for the sweeps' own placements.
          cache = {};
          AskDistance(query, startB, random, &cache, separation);
        }
        if (cache.count == 1 || cache.count == 2) {
          AskSeparation(cache, query, sweepA, sweepB, random, separation);
        }
      }
    }
  }
}

void Contacts() {
  Random random(4);
  Family clip{"contacts.clip"};
  for (int32_t i = 0; i < 20000; ++i) {
    planar::ClipPoint in[2];
    for (planar::ClipPoint& point : in) {
      point.point = random.Point(3.0f);
      point.key = {static_cast<uint8_t>(random.Below(8)), static_cast<uint8_t>(random.Below(8)),
                   static_cast<uint8_t>(random.Below(2)), static_cast<uint8_t>(random.Below(2))};
    }
    planar::ClipPoint out[2] = {{{-7.0f, -7.0f}, {7, 7, 7, 7}}, {{-7.0f, -7.0f}, {7, 7, 7, 7}}};
    const Vec2 normal = random.Direction();
    const float offset = random.Uniform(-2.0f, 2.0f);
    const int32_t kept = planar::ClipAgainstPlane(out, in, normal, offset, random.Below(300));
    clip.digest.Int(kept);
    for (const planar::ClipPoint& point : out) {
      clip.digest.Point(point.point);
      clip.digest.Word(std::bit_cast<uint32_t>(point.key));
    }
    clip.queries += 1;
  }
  Print(clip);

  Family world{"contacts.world"};
  for (int32_t i = 0; i < 20000; ++i) {
    planar::ContactManifold manifold{};
    manifold.kind = static_cast<planar::ManifoldKind>(random.Below(3));
    manifold.pointCount = random.Below(3);
    manifold.localNormal = random.Direction();
    manifold.localPoint = random.Point(2.0f);
    for (planar::ContactManifoldPoint& point : manifold.points) {
      point.localPoint = random.Chance(5) ? manifold.localPoint : random.Point(2.0f);
    }
    const Transform placementA = random.Placement(3.0f);
    const Transform placementB =
        random.Chance(5) ? placementA
                         : Transform{placementA.position + random.Point(1.0f), random.Turn()};
    planar::WorldContact contact{{-7.0f, -7.0f}, {{-7.0f, -7.0f}, {-7.0f, -7.0f}}, {-7.0f, -7.0f}};
    const float radiusA = random.Uniform(0.0f, 0.5f);
    contact.Build(manifold, placementA, radiusA, placementB, random.Uniform(0.0f, 0.5f));
    world.digest.Point(contact.normal);
    for (int32_t k = 0; k < 2; ++k) {
      world.digest.Point(contact.points[k]);
      world.digest.Float(contact.separations[k]);
    }
    world.queries += 1;
  }
  Print(world);
}

Aabb RandomBox(Random& random, float extent, float size) {
  const Vec2 lower = random.Point(extent);
  return {lower, lower + Vec2{random.Uniform(0.0f, size), random.Uniform(0.0f, size)}};
}

// A tree under creates, moves and destroys, queried by boxes and rays between the changes. The
// ray cast's callback casts against a circle inside each proxy's box and clips at a hit.
void Tree() {
  Random random(5);
  Family changes{"tree.structure"};
  Family queries{"tree.query"};
  Family rays{"tree.ray_cast"};
  planar::BoundsTree tree;
  std::vector<int32_t> live;
  for (int32_t round = 0; round < 200; ++round) {
    for (int32_t i = 0; i < 20; ++i) {
      const int32_t action = live.size() < 50 ? 0 : random.Below(3);
      if (action == 0) {
        live.push_back(tree.CreateProxy(RandomBox(random, 40.0f, 3.0f), nullptr));
        changes.digest.Int(live.back());
      } else if (action == 1) {
        const int32_t which = random.Below(static_cast<int32_t>(live.size()));
        tree.DestroyProxy(live[which]);
        live[which] = live.back();
        live.pop_back();
      } else {
        const int32_t id = live[random.Below(static_cast<int32_t>(live.size()))];
        changes.digest.Bool(tree.MoveProxy(id, RandomBox(random, 40.0f, 3.0f)));
      }
      changes.queries += 1;
    }
    changes.digest.Int(tree.Height());
    changes.digest.Int(tree.root);
    changes.digest.Int(tree.nodeCount);
    changes.digest.Int(tree.nodeCapacity);
    changes.digest.Int(tree.Validate());

    for (int32_t i = 0; i < 10; ++i) {
      int32_t found = 0;
      const int32_t limit = random.Chance(20) ? 3 : 1 << 30;
      tree.Query(RandomBox(random, 45.0f, 15.0f), [&](int32_t id) {
        queries.digest.Int(id);
        return ++found < limit;
      });
      queries.digest.Int(found);
      queries.queries += 1;

      const planar::RayInput ray{random.Point(50.0f), random.Point(50.0f),
                                 random.Uniform(0.2f, 1.0f)};
      float nearest = -1.0f;
      tree.RayCast(ray, [&](const planar::RayInput& input, int32_t id) {
        const Aabb& box = tree.nodes[id].box;
        planar::CircleShape circle;
        circle.center = 0.5f * (box.lower + box.upper);
        circle.radius = 0.5f * (box.upper.x - box.lower.x);
        planar::RayHit hit{{0.0f, 0.0f}, -1.0f};
        rays.digest.Int(id);
        rays.digest.Float(input.maxFraction);
        if (!circle.RayCast(&hit, input, Transform{{0.0f, 0.0f}, {0.0f, 1.0f}}, 0)) {
          return input.maxFraction;
        }
        nearest = hit.fraction;
        rays.digest.Point(hit.normal);
        return hit.fraction;
      });
      rays.digest.Float(nearest);
      rays.queries += 1;
    }
  }
  Print(changes);
  Print(queries);
  Print(rays);
}

// A scene of moving fattened boxes; each step's candidate pairs, by the payload's index. Counts
// the pairs reported.
void Pairs() {
  Random random(6);
  Family family{"pair_finder.pairs"};
  constexpr int32_t kBodies = 300;
  constexpr float kFatten = 0.25f;
  struct Body {
    int32_t index;
    Vec2 center;
    Vec2 velocity;
    Vec2 half;
    int32_t proxy;
  };
  std::vector<Body> bodies(kBodies);
  planar::PairFinder finder;
  auto fatBox = [&](const Body& body) {
    const Vec2 reach = body.half + Vec2{kFatten, kFatten};
    return Aabb{body.center - reach, body.center + reach};
  };
  for (int32_t i = 0; i < kBodies; ++i) {
    Body& body = bodies[i];
    body = {i,
            random.Point(30.0f),
            random.Point(0.3f),
            {random.Uniform(0.1f, 1.0f), random.Uniform(0.1f, 1.0f)},
            -1};
    body.proxy = finder.CreateProxy(fatBox(body), &body);
  }
  for (int32_t step = 0; step < 200; ++step) {
    for (Body& body : bodies) {
      body.center += body.velocity;
      if (body.center.x < -30.0f || body.center.x > 30.0f) {
        body.velocity.x = -body.velocity.x;
      }
      if (body.center.y < -30.0f || body.center.y > 30.0f) {
        body.velocity.y = -body.velocity.y;
      }
      const Vec2 reach = body.half;
      const Aabb tight{body.center - reach, body.center + reach};
      if (!planar::BoxContains(finder.tree.nodes[body.proxy].box, tight)) {
        finder.MoveProxy(body.proxy, fatBox(body));
      }
    }
    if (step % 10 == 9) {
      Body& body = bodies[random.Below(kBodies)];
      finder.DestroyProxy(body.proxy);
      body.center = random.Point(30.0f);
      body.proxy = finder.CreateProxy(fatBox(body), &body);
    }
    int32_t count = 0;
    finder.UpdatePairs([&](void* first, void* second) {
      family.digest.Int(static_cast<const Body*>(first)->index);
      family.digest.Int(static_cast<const Body*>(second)->index);
      ++count;
    });
    family.digest.Int(count);
    family.digest.Int(finder.proxyCount);
    family.queries += count;
  }
  Print(family);
}

// Everything that turns through Rotation::FromAngle: the rotations themselves, the oriented
// set-ups, and distances and separation functions of sweeps that turn.
void Angles() {
  Random random(7);
  Family rotations{"angles.from_angle"};
  for (int32_t i = 0; i < 20000; ++i) {
    const Rotation q = Rotation::FromAngle(random.Uniform(-20.0f, 20.0f));
    rotations.digest.Float(q.sine);
    rotations.digest.Float(q.cosine);
    rotations.queries += 1;
  }
  Print(rotations);

  Family mass{"angles.oriented_mass"};
  Family bounds{"angles.oriented_bounds"};
  Family contains{"angles.oriented_contains"};
  Family rays{"angles.oriented_ray_cast"};
  planar::PolygonShape box;
  planar::CapsuleShape capsule;
  for (int32_t i = 0; i < 2000; ++i) {
    const Vec2 half = {random.Uniform(0.1f, 2.0f), random.Uniform(0.1f, 2.0f)};
    const Vec2 boxCenter = random.Point(1.0f);
    box.SetOrientedBox(half.x, half.y, boxCenter, random.Uniform(-4.0f, 4.0f));
    AskShape(box, random.Placement(10.0f), random, &mass, &bounds, &contains, &rays);
    const float radius = random.Uniform(0.05f, 1.0f);
    const float length = random.Uniform(0.0f, 3.0f);
    const Vec2 capsuleCenter = random.Point(1.0f);
    capsule.SetOriented(radius, length, capsuleCenter, random.Uniform(-4.0f, 4.0f));
    AskShape(capsule, random.Placement(10.0f), random, &mass, &bounds, &contains, &rays);
  }
  Print(mass);
  Print(bounds);
  Print(contains);
  Print(rays);

  Family distance{"angles.distance"};
  Family separation{"angles.separation"};
  Distances(random, true, &distance, &separation);
  Print(distance);
  Print(separation);
}

}  // namespace

int main() {
  Shapes();
  Helpers();
  {
    Random random(3);
    Family distance{"distance"};
    Family separation{"separation"};
    Distances(random, false, &distance, &separation);
    Print(distance);
    Print(separation);
  }
  Contacts();
  Tree();
  Pairs();
  PrintSubtotal("total");
  Angles();
  PrintSubtotal("angles.total");
  return 0;
}
