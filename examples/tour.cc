// A tour of planar as a simulation would use it: build shapes of every kind, place them in the
// world and ask for bounds, mass properties, point tests and ray hits; then run a small scene of a
// few hundred moving shapes through the broad phase, check its candidate pairs with the distance
// routine, and pick a ray against the scene through the tree.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "planar/planar.h"

namespace {

using planar::Aabb;
using planar::MassProperties;
using planar::RayHit;
using planar::RayInput;
using planar::Rotation;
using planar::Shape;
using planar::Transform;
using planar::Vec2;

const char* KindName(planar::ShapeType type) {
  switch (type) {
    case planar::ShapeType::Circle:
      return "circle";
    case planar::ShapeType::Segment:
      return "segment";
    case planar::ShapeType::Polygon:
      return "polygon";
    case planar::ShapeType::Polyline:
      return "polyline";
    case planar::ShapeType::Capsule:
      return "capsule";
  }
  return "unknown";
}

void Describe(const Shape& shape, const Transform& placement) {
  std::printf("%s, radius %.3f, %d child(ren)\n", KindName(shape.type), shape.radius,
              shape.ChildCount());

  Aabb box{};
  shape.ComputeBounds(&box, placement, 0, true);
  std::printf("  bounds of child 0   (%.3f, %.3f) to (%.3f, %.3f)\n", box.lower.x, box.lower.y,
              box.upper.x, box.upper.y);

  MassProperties mass{};
  shape.ComputeMassProperties(&mass, 2.0f);
  std::printf("  at density 2       mass %.4f, centre (%.3f, %.3f), inertia %.4f, area %.4f\n",
              mass.mass, mass.center.x, mass.center.y, mass.inertia, mass.area);

  const Vec2 probe = placement.position;
  std::printf("  contains (%.2f, %.2f)  %s\n", probe.x, probe.y,
              shape.ContainsPoint(placement, probe) ? "yes" : "no");

  // A horizontal ray through the placement point, from the left, against every child.
  const RayInput ray{{probe.x - 5.0f, probe.y + 0.125f}, {probe.x + 5.0f, probe.y + 0.125f}, 1.0f};
  bool anyHit = false;
  for (int32_t child = 0; child < shape.ChildCount(); ++child) {
    RayHit hit{};
    if (shape.RayCast(&hit, ray, placement, child)) {
      const Vec2 point = ray.from + hit.fraction * (ray.to - ray.from);
      std::printf("  ray hits child %d at (%.3f, %.3f), normal (%.3f, %.3f)\n", child, point.x,
                  point.y, hit.normal.x, hit.normal.y);
      anyHit = true;
    }
  }
  if (!anyHit) {
    std::printf("  ray misses\n");
  }
}

void ShapeTour() {
  std::printf("== Shapes\n");
  const Transform placement{{2.0f, 1.0f}, Rotation::FromAngle(0.5f)};

  planar::CircleShape ball;
  ball.radius = 0.5f;
  ball.center = {0.25f, 0.0f};
  Describe(ball, placement);

  planar::CapsuleShape pill;
  pill.SetLength(0.25f, 1.5f);
  Describe(pill, placement);

  planar::SegmentShape edge;
  edge.start = {-1.0f, -0.5f};
  edge.end = {1.0f, 0.5f};
  Describe(edge, placement);

  const Vec2 outline[] = {{-1.0f, 0.0f}, {0.0f, -0.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  planar::PolylineShape loop;
  loop.MakeLoop(outline, 4);
  Describe(loop, placement);

  const Vec2 cloud[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 0.0f}, {1.5f, 0.5f}, {0.0f, 1.25f}};
  planar::PolygonShape hull;
  hull.SetConvexHull(cloud, 5);
  Describe(hull, placement);

  planar::PolygonShape roundedBox;
  roundedBox.SetBox(0.5f, 0.25f);
  roundedBox.radius = 0.1f;  // above shapeSkin: rounded by radius - shapeSkin
  Describe(roundedBox, placement);

  std::printf("\n");
}

// The distance and witness points between a capsule and a box, the separation along the axis a
// time-of-impact search would follow, and a box resting on the ground as world contacts.
void NarrowPhaseTour() {
  std::printf("== Narrow phase\n");
  planar::CapsuleShape pill;
  pill.SetLength(0.25f, 1.0f);
  planar::PolygonShape crate;
  crate.SetBox(0.5f, 0.5f);

  planar::DistanceQuery query{};
  query.proxyA.Bind(&pill, 0);
  query.proxyB.Bind(&crate, 0);
  query.transformA = {{0.0f, 0.0f}, Rotation::FromAngle(0.3f)};
  query.transformB = {{2.0f, 0.5f}, Rotation::FromAngle(0.0f)};
  query.applyRadii = true;
  planar::GjkCache cache{};
  planar::DistanceResult result{};
  planar::ComputeDistance(&result, &cache, query);
  std::printf(
      "capsule to box: distance %.4f between (%.3f, %.3f) and (%.3f, %.3f), %d iterations\n",
      result.distance, result.pointA.x, result.pointA.y, result.pointB.x, result.pointB.y,
      result.iterations);

  // Over the next step the box moves left by 1.5 while the capsule stays.
  const planar::MotionSweep still{{0, 0}, {0, 0}, {0, 0}, 0.3f, 0.3f, 0.0f};
  const planar::MotionSweep sliding{{0, 0}, {2.0f, 0.5f}, {0.5f, 0.5f}, 0.0f, 0.0f, 0.0f};
  planar::SeparationAxis axis{};
  axis.Setup(cache, &query.proxyA, still, &query.proxyB, sliding, 0.0f);
  for (const float t : {0.0f, 0.5f, 1.0f}) {
    int32_t indexA = 0;
    int32_t indexB = 0;
    const float deepest = axis.FindDeepest(&indexA, &indexB, t);
    std::printf("  bare separation at t = %.1f: %.4f (vertices %d and %d)\n", t, deepest, indexA,
                indexB);
  }

  // A box resting on the ground, its bottom face clipped to the ground's extent [-0.25, 2].
  const planar::ClipPoint bottom[2] = {{{-0.5f, -0.01f}, {0, 0, 0, 0}},
                                       {{0.5f, -0.01f}, {1, 0, 0, 0}}};
  planar::ClipPoint clipped[2];
  const int32_t kept = planar::ClipAgainstPlane(clipped, bottom, {-1.0f, 0.0f}, 0.25f, 0);
  planar::ContactManifold manifold{};
  manifold.kind = planar::ManifoldKind::FaceOnA;  // reference face: the ground's top, on A
  manifold.localNormal = {0.0f, 1.0f};
  manifold.localPoint = {0.0f, 0.0f};
  manifold.pointCount = kept;
  for (int32_t i = 0; i < kept; ++i) {
    manifold.points[i].localPoint = clipped[i].point;  // B's frame is the world here
  }
  planar::WorldContact contact{};
  contact.Build(manifold, Transform{{0, 0}, Rotation::FromAngle(0.0f)}, 0.0f,
                Transform{{0, 0}, Rotation::FromAngle(0.0f)}, 0.0f);
  for (int32_t i = 0; i < kept; ++i) {
    std::printf("  contact %d at (%.3f, %.3f), separation %.3f, normal (%.1f, %.1f)\n", i,
                contact.points[i].x, contact.points[i].y, contact.separations[i], contact.normal.x,
                contact.normal.y);
  }
  std::printf("\n");
}

// One body of the scene: a shape, where it is, how it moves, and its proxy in the broad phase.
struct Body {
  std::unique_ptr<Shape> shape;
  Transform transform;
  Vec2 velocity;
  int32_t proxyId;
};

std::unique_ptr<Shape> MakeShape(int kind, std::mt19937& random) {
  std::uniform_real_distribution<float> size(0.2f, 0.6f);
  switch (kind) {
    case 0: {
      auto circle = std::make_unique<planar::CircleShape>();
      circle->radius = size(random);
      return circle;
    }
    case 1: {
      auto capsule = std::make_unique<planar::CapsuleShape>();
      capsule->SetLength(size(random) * 0.5f, size(random) * 2.0f);
      return capsule;
    }
    case 2: {
      auto segment = std::make_unique<planar::SegmentShape>();
      const float half = size(random);
      segment->start = {-half, 0.0f};
      segment->end = {half, 0.0f};
      return segment;
    }
    case 3: {
      auto polygon = std::make_unique<planar::PolygonShape>();
      polygon->SetBox(size(random), size(random));
      return polygon;
    }
    case 4: {
      const float half = size(random);
      const Vec2 zigzag[] = {{-2.0f * half, 0.0f}, {-half, half}, {0.0f, 0.0f}, {half, half}};
      auto polyline = std::make_unique<planar::PolylineShape>();
      polyline->MakeOpen(zigzag, 4);
      return polyline;
    }
    default: {
      std::uniform_real_distribution<float> spread(-0.6f, 0.6f);
      Vec2 points[6];
      for (Vec2& point : points) {
        point = {spread(random), spread(random)};
      }
      auto polygon = std::make_unique<planar::PolygonShape>();
      polygon->SetConvexHull(points, 6);
      return polygon;
    }
  }
}

// The box a body is stored with in the broad phase: its bounds grown by a margin, so that small
// moves need no re-insertion.
Aabb FatBounds(const Body& body) {
  constexpr float kMargin = 0.1f;
  Aabb box{};
  body.shape->ComputeBounds(&box, body.transform, 0, true);
  for (int32_t child = 1; child < body.shape->ChildCount(); ++child) {
    Aabb childBox{};
    body.shape->ComputeBounds(&childBox, body.transform, child, true);
    box.Enclose(box, childBox);
  }
  box.lower -= Vec2{kMargin, kMargin};
  box.upper += Vec2{kMargin, kMargin};
  return box;
}

void SceneTour() {
  std::printf("== Scene\n");
  constexpr int kBodyCount = 300;
  constexpr int kSteps = 60;
  constexpr float kWorldSide = 30.0f;
  constexpr float kTimeStep = 1.0f / 60.0f;

  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(0.0f, kWorldSide);
  std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
  std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);

  planar::PairFinder broadPhase;
  std::vector<Body> bodies(kBodyCount);
  for (int i = 0; i < kBodyCount; ++i) {
    Body& body = bodies[i];
    body.shape = MakeShape(i % 6, random);
    body.transform = {{place(random), place(random)}, Rotation::FromAngle(angle(random))};
    body.velocity = {speed(random), speed(random)};
    body.proxyId = broadPhase.CreateProxy(FatBounds(body), &body);
  }

  int64_t candidatePairs = 0;
  int64_t touchingPairs = 0;
  for (int step = 0; step < kSteps; ++step) {
    for (Body& body : bodies) {
      body.transform.position += kTimeStep * body.velocity;
      broadPhase.MoveProxy(body.proxyId, FatBounds(body));
    }
    broadPhase.UpdatePairs([&](void* first, void* second) {
      const Body& a = *static_cast<const Body*>(first);
      const Body& b = *static_cast<const Body*>(second);
      ++candidatePairs;
      // Every child of one against every child of the other (polylines have several).
      bool touching = false;
      for (int32_t childA = 0; childA < a.shape->ChildCount(); ++childA) {
        for (int32_t childB = 0; childB < b.shape->ChildCount(); ++childB) {
          planar::DistanceQuery query{};
          query.proxyA.Bind(a.shape.get(), childA);
          query.proxyB.Bind(b.shape.get(), childB);
          query.transformA = a.transform;
          query.transformB = b.transform;
          query.applyRadii = true;
          planar::GjkCache cache{};
          planar::DistanceResult result{};
          planar::ComputeDistance(&result, &cache, query);
          touching = touching || result.distance <= 0.0f;
        }
      }
      if (touching) {
        ++touchingPairs;
      }
    });
  }
  std::printf("%d bodies, %d steps: %lld candidate pairs, %lld of them touching\n", kBodyCount,
              kSteps, static_cast<long long>(candidatePairs),
              static_cast<long long>(touchingPairs));
  std::printf("tree height %d, %d nodes in use\n", broadPhase.tree.Height(),
              broadPhase.tree.nodeCount);
  std::printf("distance calls %d, mean iterations %.2f, most iterations %d\n", planar::gjkCallCount,
              planar::gjkCallCount > 0
                  ? static_cast<double>(planar::gjkIterationCount) / planar::gjkCallCount
                  : 0.0,
              planar::gjkMaxIterations);

  // Pick the first body a ray across the world meets.
  const RayInput pick{{0.0f, kWorldSide * 0.5f}, {kWorldSide, kWorldSide * 0.5f}, 1.0f};
  const Body* picked = nullptr;
  RayHit pickedHit{};
  broadPhase.tree.RayCast(pick, [&](const RayInput& input, int32_t proxyId) {
    const Body& body = *static_cast<const Body*>(broadPhase.tree.nodes[proxyId].userData);
    float nearest = input.maxFraction;
    for (int32_t child = 0; child < body.shape->ChildCount(); ++child) {
      const RayInput clipped{input.from, input.to, nearest};
      RayHit hit{};
      if (body.shape->RayCast(&hit, clipped, body.transform, child)) {
        picked = &body;
        pickedHit = hit;
        nearest = hit.fraction;
      }
    }
    return nearest;  // unchanged when this body was missed
  });
  if (picked != nullptr) {
    const Vec2 point = pick.from + pickedHit.fraction * (pick.to - pick.from);
    std::printf("ray across the world first meets a %s at (%.3f, %.3f)\n",
                KindName(picked->shape->type), point.x, point.y);
  } else {
    std::printf("ray across the world meets nothing\n");
  }
}

}  // namespace

int main() {
  ShapeTour();
  NarrowPhaseTour();
  SceneTour();
  return 0;
}
