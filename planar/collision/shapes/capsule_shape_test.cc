#include "planar/collision/shapes/capsule_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "planar/common/settings.h"
#include "tests/support/aimed_rays.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

namespace planar {
namespace {

constexpr float kPi = 3.14159265359f;

CapsuleShape MakeCapsule(float radius, Vec2 start, Vec2 end) {
  CapsuleShape capsule;
  capsule.SetEndpoints(radius, start, end);
  return capsule;
}

// Keeps shapeSkin as a test found it.
class CapsuleShapeTest : public ::testing::Test {
 private:
  ScopedSkin skin_;
};

// --- An exact reference: the first entry of a ray into a capsule, in double precision. ---

struct ReferenceHit {
  bool hit;
  double fraction;
  double normalX;
  double normalY;
};

struct Point {
  double x;
  double y;
};

// Entry parameter of P(t) = f + t*d into the disc of `radius` around c, or infinity.
double DiscEntry(Point f, Point d, Point c, double radius) {
  const double mx = f.x - c.x;
  const double my = f.y - c.y;
  const double a = d.x * d.x + d.y * d.y;
  const double b = mx * d.x + my * d.y;
  const double k = mx * mx + my * my - radius * radius;
  const double discriminant = b * b - a * k;
  if (discriminant < 0.0) {
    return std::numeric_limits<double>::infinity();
  }
  const double t = (-b - std::sqrt(discriminant)) / a;
  return t >= 0.0 ? t : std::numeric_limits<double>::infinity();
}

// Casts the ray, taken into the capsule's frame, against the union of the two cap discs and the
// core rectangle; a start within the capsule misses.
ReferenceHit ReferenceCast(const CapsuleShape& capsule, const Transform& xf, const RayInput& input,
                           double radius, double maxFraction) {
  const double c = xf.rotation.cosine;
  const double s = xf.rotation.sine;
  auto toLocal = [&](Vec2 p) {
    const double dx = static_cast<double>(p.x) - xf.position.x;
    const double dy = static_cast<double>(p.y) - xf.position.y;
    return Point{c * dx + s * dy, c * dy - s * dx};
  };
  const Point f = toLocal(input.from);
  const Point t = toLocal(input.to);
  const Point d = {t.x - f.x, t.y - f.y};
  const Point a = {capsule.start.x, capsule.start.y};
  const Point b = {capsule.end.x, capsule.end.y};
  const double length = std::hypot(b.x - a.x, b.y - a.y);

  auto distanceToCore = [&](Point p) {
    double u = 0.0;
    if (length > 0.0) {
      u = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (length * length);
      u = std::clamp(u, 0.0, 1.0);
    }
    return Point{p.x - (a.x + u * (b.x - a.x)), p.y - (a.y + u * (b.y - a.y))};
  };
  const Point startOffset = distanceToCore(f);
  if (std::hypot(startOffset.x, startOffset.y) <= radius || (d.x == 0.0 && d.y == 0.0)) {
    return {false, 0, 0, 0};
  }

  double entry = std::min(DiscEntry(f, d, a, radius), DiscEntry(f, d, b, radius));
  if (length > 0.0) {
    // Slabs of the core rectangle: 0 <= u <= length along the core, |v| <= radius across it.
    const Point axis = {(b.x - a.x) / length, (b.y - a.y) / length};
    const double fu = (f.x - a.x) * axis.x + (f.y - a.y) * axis.y;
    const double fv = (f.x - a.x) * -axis.y + (f.y - a.y) * axis.x;
    const double du = d.x * axis.x + d.y * axis.y;
    const double dv = d.x * -axis.y + d.y * axis.x;
    double low = 0.0;
    double high = std::numeric_limits<double>::infinity();
    const double slabs[2][3] = {{fu, du, 0.0}, {fv, dv, -radius}};
    const double slabEnds[2] = {length, radius};
    for (int i = 0; i < 2; ++i) {
      const double origin = slabs[i][0];
      const double direction = slabs[i][1];
      const double lower = slabs[i][2];
      const double upper = slabEnds[i];
      if (direction == 0.0) {
        if (origin < lower || origin > upper) {
          high = -1.0;
        }
        continue;
      }
      double t1 = (lower - origin) / direction;
      double t2 = (upper - origin) / direction;
      if (t1 > t2) {
        std::swap(t1, t2);
      }
      low = std::max(low, t1);
      high = std::min(high, t2);
    }
    if (low <= high) {
      entry = std::min(entry, low);
    }
  }
  if (!(entry <= maxFraction)) {
    return {false, 0, 0, 0};
  }
  const Point offset = distanceToCore({f.x + entry * d.x, f.y + entry * d.y});
  const double norm = std::hypot(offset.x, offset.y);
  const double nx = offset.x / norm;
  const double ny = offset.y / norm;
  return {true, entry, c * nx - s * ny, s * nx + c * ny};
}

// A float in [lo, hi) from the generator, the same on every platform.
float Uniform(std::mt19937& random, float lo, float hi) {
  const float unit = static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
  return lo + (hi - lo) * unit;
}

// --- Set-up ---

TEST_F(CapsuleShapeTest, ConstructionTakesTheCurrentSkin) {
  shapeSkin = 0.125f;
  const CapsuleShape capsule;
  shapeSkin = 0.5f;
  EXPECT_EQ(capsule.type, ShapeType::Capsule);
  EXPECT_EQ(capsule.radius, 0.125f);
  EXPECT_EQ(capsule.start, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(capsule.end, (Vec2{0.0f, 0.0f}));
  EXPECT_EQ(capsule.ChildCount(), 1);
}

TEST_F(CapsuleShapeTest, SetUpRoutines) {
  CapsuleShape capsule;
  capsule.SetLength(0.5f, 3.0f);
  EXPECT_EQ(capsule.radius, 0.5f);
  EXPECT_EQ(capsule.start, (Vec2{0.0f, -1.5f}));
  EXPECT_EQ(capsule.end, (Vec2{0.0f, 1.5f}));

  capsule.SetOriented(0.25f, 3.0f, {2.0f, -1.0f}, 0.0f);
  EXPECT_EQ(capsule.radius, 0.25f);
  EXPECT_EQ(capsule.start, (Vec2{2.0f, -2.5f}));
  EXPECT_EQ(capsule.end, (Vec2{2.0f, 0.5f}));

  // A quarter turn lays the core along x, start on the +x side.
  capsule.SetOriented(0.25f, 3.0f, {2.0f, -1.0f}, 0.5f * kPi);
  EXPECT_NEAR(capsule.start.x, 3.5f, 1e-6f);
  EXPECT_NEAR(capsule.start.y, -1.0f, 1e-6f);
  EXPECT_NEAR(capsule.end.x, 0.5f, 1e-6f);
  EXPECT_NEAR(capsule.end.y, -1.0f, 1e-6f);

  capsule.SetEndpoints(2.0f, {1.0f, 2.0f}, {3.0f, 4.0f});
  EXPECT_EQ(capsule.radius, 2.0f);
  EXPECT_EQ(capsule.start, (Vec2{1.0f, 2.0f}));
  EXPECT_EQ(capsule.end, (Vec2{3.0f, 4.0f}));
  EXPECT_EQ(capsule.type, ShapeType::Capsule);
}

TEST_F(CapsuleShapeTest, CloneCopiesTheRadiusNotTheSkin) {
  const CapsuleShape source = MakeCapsule(0.75f, {1.0f, 2.0f}, {3.0f, 4.0f});
  shapeSkin = 0.5f;
  SmallBlockAllocator allocator;
  Shape* clone = source.Clone(&allocator);
  ASSERT_EQ(clone->type, ShapeType::Capsule);
  const auto* capsule = static_cast<const CapsuleShape*>(clone);
  EXPECT_EQ(capsule->radius, 0.75f);
  EXPECT_EQ(capsule->start, source.start);
  EXPECT_EQ(capsule->end, source.end);
  clone->~Shape();
  allocator.Free(clone, static_cast<int32_t>(sizeof(CapsuleShape)));
}

// --- Point test ---

TEST_F(CapsuleShapeTest, ContainsPoint) {
  // Core (0, -1)-(0, 1), radius 0.5, moved by (10, 0) and turned a quarter turn: the world core
  // runs from (11, 0) to (9, 0).
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const Transform xf = {{10.0f, 0.0f}, {1.0f, 0.0f}};
  struct Case {
    const char* name;
    Vec2 point;
    bool inside;
  };
  const Case cases[] = {
      {"on the core", {10.0f, 0.0f}, true},
      {"on the flat side", {10.0f, 0.5f}, true},
      {"just beyond the flat side", {10.0f, 0.5001f}, false},
      {"on the tip of a cap", {11.5f, 0.0f}, true},
      {"just beyond the tip", {11.5001f, 0.0f}, false},
      {"NaN point", {kNaN, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capsule.ContainsPoint(xf, c.point), c.inside);
  }
}

TEST_F(CapsuleShapeTest, ZeroLengthCoreContainsTheDisc) {
  const CapsuleShape capsule = MakeCapsule(2.0f, {1.0f, 1.0f}, {1.0f, 1.0f});
  EXPECT_TRUE(capsule.ContainsPoint(kIdentity, {3.0f, 1.0f}));
  EXPECT_FALSE(capsule.ContainsPoint(kIdentity, {3.0001f, 1.0f}));
}

// --- Ray cast ---

TEST_F(CapsuleShapeTest, RayCastCases) {
  // Core (0, -1)-(0, 1), radius 0.5, identity transform.
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const std::vector<RayCase> cases = {
      {"flat side from the right", {{2.0f, 0.0f}, {-2.0f, 0.0f}, 1.0f}, true, 0.375f, {1, 0}},
      {"flat side from the left", {{-2.0f, 0.5f}, {2.0f, 0.5f}, 1.0f}, true, 0.375f, {-1, 0}},
      {"flat side exactly at maxFraction",
       {{2.0f, 0.0f}, {-2.0f, 0.0f}, 0.375f},
       true,
       0.375f,
       {1, 0}},
      {"flat side beyond maxFraction", {{2.0f, 0.0f}, {-2.0f, 0.0f}, 0.37f}, false, 0, {}},
      {"end cap from beyond the end", {{0.0f, 3.0f}, {0.0f, -3.0f}, 1.0f}, true, 0.25f, {0, 1}},
      {"start cap from beyond the start",
       {{0.0f, -3.0f}, {0.0f, 3.0f}, 1.0f},
       true,
       0.25f,
       {0, -1}},
      {"cap exactly at maxFraction", {{0.0f, 3.0f}, {0.0f, -3.0f}, 0.25f}, true, 0.25f, {0, 1}},
      {"cap beyond maxFraction", {{0.0f, 3.0f}, {0.0f, -3.0f}, 0.24f}, false, 0, {}},
      {"cap reached by a tangent ray", {{-2.0f, 1.5f}, {2.0f, 1.5f}, 1.0f}, true, 0.5f, {0, 1}},
      {"passing beside", {{-2.0f, 1.6f}, {2.0f, 1.6f}, 1.0f}, false, 0, {}},
      {"pointing away", {{2.0f, 0.0f}, {4.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"starting inside, pointing out", {{0.0f, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"starting on the flat side, pointing out", {{0.5f, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"starting on the flat side, pointing in", {{0.5f, 0.0f}, {-3.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"starting on a cap, pointing in", {{0.0f, 1.5f}, {0.0f, -3.0f}, 1.0f}, false, 0, {}},
      {"from equal to to", {{2.0f, 0.0f}, {2.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"from equal to to beyond an end", {{0.0f, 3.0f}, {0.0f, 3.0f}, 1.0f}, false, 0, {}},
      {"NaN from", {{kNaN, 0.0f}, {-2.0f, 0.0f}, 1.0f}, false, 0, {}},
      {"NaN to", {{2.0f, 0.0f}, {-2.0f, kNaN}, 1.0f}, false, 0, {}},
      {"NaN from, beyond an end", {{0.0f, kNaN}, {0.0f, -3.0f}, 1.0f}, false, 0, {}},
      {"NaN maxFraction", {{2.0f, 0.0f}, {-2.0f, 0.0f}, kNaN}, false, 0, {}},
      {"NaN maxFraction, beyond an end", {{0.0f, 3.0f}, {0.0f, -3.0f}, kNaN}, false, 0, {}},
  };
  RunRayCases(capsule, kIdentity, cases);
}

TEST_F(CapsuleShapeTest, RayCastNaNTransformMisses) {
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const Transform xf = {{kNaN, 0.0f}, {0.0f, 1.0f}};
  RayHit hit = kSentinelHit;
  EXPECT_FALSE(capsule.RayCast(&hit, {{0.0f, 3.0f}, {0.0f, -3.0f}, 1.0f}, xf, 0));
  ExpectUntouched(hit);
}

// Infinite coordinates are bad input: the cast must not report a hit outside the ray.
TEST_F(CapsuleShapeTest, RayCastInfiniteCoordinatesStayWithinTheRay) {
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const RayInput inputs[] = {{{2.0f, 0.0f}, {-kInfinity, 0.0f}, 1.0f},
                             {{0.0f, 3.0f}, {0.0f, -kInfinity}, 1.0f},
                             {{kInfinity, 0.0f}, {-2.0f, 0.0f}, 1.0f},
                             {{2.0f, 0.0f}, {-2.0f, 0.0f}, kInfinity}};
  for (const RayInput& input : inputs) {
    RayHit hit = kSentinelHit;
    if (capsule.RayCast(&hit, input, kIdentity, 0)) {
      EXPECT_GE(hit.fraction, 0.0f);
      EXPECT_LE(hit.fraction, input.maxFraction);
    }
  }
}

TEST_F(CapsuleShapeTest, RayCastDegenerateCapsules) {
  // A zero-length core is a disc: both caps are the same one.
  const CapsuleShape disc = MakeCapsule(1.0f, {0.0f, 0.0f}, {0.0f, 0.0f});
  RunRayCases(disc, kIdentity,
              {{"disc", {{-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f}, true, 1.0f / 3.0f, {-1, 0}},
               {"disc, starting inside", {{0.5f, 0.0f}, {3.0f, 0.0f}, 1.0f}, false, 0, {}}});

  // A zero radius leaves the bare core, hit from either side.
  const CapsuleShape thin = MakeCapsule(0.0f, {0.0f, -1.0f}, {0.0f, 1.0f});
  RunRayCases(
      thin, kIdentity,
      {{"bare core from the left", {{-1.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, true, 0.5f, {-1, 0}},
       {"bare core from the right", {{1.0f, 0.5f}, {-1.0f, 0.5f}, 1.0f}, true, 0.5f, {1, 0}},
       {"beyond the core's end", {{-1.0f, 1.5f}, {1.0f, 1.5f}, 1.0f}, false, 0, {}},
       {"starting on the core", {{0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f}, false, 0, {}}});
}

// A zero-length core is cast like a circle of the same radius, to the last bit.
TEST_F(CapsuleShapeTest, ZeroLengthCoreMatchesTheCircle) {
  CircleShape circle;
  circle.radius = 1.25f;
  circle.center = {0.5f, -0.25f};
  const CapsuleShape capsule = MakeCapsule(1.25f, circle.center, circle.center);
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    const Transform xf = {{Uniform(random, -2, 2), Uniform(random, -2, 2)},
                          Rotation::FromAngle(Uniform(random, -kPi, kPi))};
    const RayInput input = {{Uniform(random, -6, 6), Uniform(random, -6, 6)},
                            {Uniform(random, -6, 6), Uniform(random, -6, 6)},
                            Uniform(random, 0.1f, 1.5f)};
    RayHit circleHit = kSentinelHit;
    RayHit capsuleHit = kSentinelHit;
    const bool circleHits = circle.RayCast(&circleHit, input, xf, 0);
    ASSERT_EQ(capsule.RayCast(&capsuleHit, input, xf, 0), circleHits) << "ray " << i;
    EXPECT_EQ(capsuleHit.fraction, circleHit.fraction) << "ray " << i;
    EXPECT_EQ(capsuleHit.normal, circleHit.normal) << "ray " << i;
  }
}

// Hit point on the surface of the cap around `center`, with the normal pointing out of it.
void ExpectCapHit(const RayHit& hit, const RayInput& input, Vec2 center, float radius) {
  const Vec2 point = input.from + hit.fraction * (input.to - input.from);
  const Vec2 offset = point - center;
  EXPECT_NEAR(offset.Length(), radius, 1e-5f);
  EXPECT_NEAR(hit.normal.x, offset.x / radius, 1e-4f);
  EXPECT_NEAR(hit.normal.y, offset.y / radius, 1e-4f);
}

TEST_F(CapsuleShapeTest, RayPastTheFlatFaceFallsThroughToTheCaps) {
  // Caps apart (radius 0.5, core (0, -1)-(0, 1)). The start (3, 0) is equally far from both cap
  // centres, so the cap of `start` is tried first; it misses and the cap of `end` is hit after
  // the ray crossed the flat face's line beyond its end.
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, -1.0f}, {0.0f, 1.0f});
  const RayInput input = {{3.0f, 0.0f}, {-1.0f, 2.0f}, 1.0f};
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(capsule.RayCast(&hit, input, kIdentity, 0));
  ExpectCapHit(hit, input, capsule.end, capsule.radius);
  EXPECT_GT(hit.fraction, 0.625f) << "the flat face's line is crossed at 0.625";
}

// The case that the nearer-cap-first rule gets wrong: the cap of `end` has the nearer centre, but
// the ray enters the cap of `start` first (fraction 0.40597); the entry into the cap of `end`
// (fraction 0.41537) lies inside the capsule.
class CapsuleFartherCapFirstTest : public CapsuleShapeTest {
 protected:
  const CapsuleShape capsule =
      MakeCapsule(1.0485884f, {-0.196548536f, -1.08928597f}, {-0.105015621f, -0.946798623f});
  const Transform xf = {{-3.64359593f, 3.71609735f}, {-0.627348542f, 0.778738618f}};
  const RayInput input = {{-1.38391221f, -1.91662765f}, {-9.11284828f, 7.59150267f}, 1.5189029f};
};

TEST_F(CapsuleFartherCapFirstTest, TheEarlierCapWins) {
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(capsule.RayCast(&hit, input, xf, 0));
  EXPECT_NEAR(hit.fraction, 0.40597f, 1e-5f);
  ExpectCapHit(hit, input, xf.Apply(capsule.start), capsule.radius);

  const ReferenceHit reference = ReferenceCast(capsule, xf, input, capsule.radius, 1.5189029);
  ASSERT_TRUE(reference.hit);
  EXPECT_NEAR(hit.fraction, reference.fraction, 1e-5);
}

TEST_F(CapsuleFartherCapFirstTest, NearerCapBeyondMaxFractionTriesTheOther) {
  // maxFraction between the two entries: the nearer cap misses, the other one is hit.
  RayInput shortRay = input;
  shortRay.maxFraction = 0.41f;
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(capsule.RayCast(&hit, shortRay, xf, 0));
  EXPECT_NEAR(hit.fraction, 0.40597f, 1e-5f);

  shortRay.maxFraction = 0.4f;
  hit = kSentinelHit;
  EXPECT_FALSE(capsule.RayCast(&hit, shortRay, xf, 0));
  ExpectUntouched(hit);
}

// Rays that enter both end caps at the same rounded fraction, or the farther cap a few rounding
// steps earlier. Each cap alone is entered as a circle of the capsule's radius around its centre
// is (the same arithmetic; see ZeroLengthCoreMatchesTheCircle). The cap tried second wins only
// with a strictly smaller fraction; on an exact tie the cap tried first, the one whose centre is
// nearer the ray's start, is kept. Every cast over the capsule gives that one answer: either
// direction of the core, and the rounded segment, polygon and polyline child that share its cast.
// In exact terms the cap of end is entered first in every row, by 2e-9, 1e-8 and 1e-7 of the ray.
TEST_F(CapsuleShapeTest, OnlyAStrictlyEarlierEntryTakesTheCapTriedSecond) {
  struct Case {
    const char* name;
    float radius;
    Vec2 start;
    Vec2 end;
    RayInput input;
    bool tie;  // else the cap of `end` is entered strictly earlier
  };
  const Case cases[] = {
      // Both caps are entered at fraction 0.660060048.
      {"tie, the cap of end nearer",
       0x1.3f83dap-1f,
       {0x1.ced808p-2f, -0x1.7ea75p-1f},
       {0x1.ced882p-2f, -0x1.7ea728p-1f},
       {{0x1.e958cap+5f, -0x1.406facp+6f}, {-0x1.e2fad8p+4f, 0x1.3b5ef2p+5f}, 1.0f},
       true},
      // Both caps are entered at fraction 0.66069746.
      {"tie, the cap of end nearer, a larger radius",
       0x1.1189a4p+1f,
       {-0x1.e038bp-4f, 0x1.0a19fp-3f},
       {-0x1.e0376ep-4f, 0x1.0a1c02p-3f},
       {{0x1.cd01d4p+6f, 0x1.971382p+7f}, {-0x1.c69e52p+5f, -0x1.994d6p+6f}, 1.0f},
       true},
      // The cap of end at fraction 0.659352243, two steps before that of start.
      {"the cap of end farther but entered a few steps earlier",
       0x1.88f32p+1f,
       {0x1.70d2a4p-1f, 0x1.68690cp-1f},
       {0x1.70c53cp-1f, 0x1.684364p-1f},
       {{0x1.bad246p+7f, 0x1.239934p+6f}, {-0x1.b43602p+6f, -0x1.341352p+5f}, 1.0f},
       false},
  };
  // The rounded kinds cast against the capsule of radius - shapeSkin: with no skin, the radius.
  shapeSkin = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit capHits[2] = {kSentinelHit, kSentinelHit};  // of the caps of start and end
    const Vec2 centres[2] = {c.start, c.end};
    for (int i = 0; i < 2; ++i) {
      CircleShape cap;
      cap.radius = c.radius;
      cap.center = centres[i];
      ASSERT_TRUE(cap.RayCast(&capHits[i], c.input, kIdentity, 0));
    }
    ASSERT_NE(capHits[0].normal, capHits[1].normal);
    const Vec2 from = c.input.from;
    if (c.tie) {
      ASSERT_EQ(capHits[0].fraction, capHits[1].fraction);
      ASSERT_LT((c.end - from).LengthSquared(), (c.start - from).LengthSquared());
    } else {
      ASSERT_LT(capHits[1].fraction, capHits[0].fraction);
      ASSERT_GT((c.end - from).LengthSquared(), (c.start - from).LengthSquared());
    }
    const RayHit& expected = capHits[1];

    const CapsuleShape capsule = MakeCapsule(c.radius, c.start, c.end);
    const CapsuleShape reversed = MakeCapsule(c.radius, c.end, c.start);
    SegmentShape segment;
    segment.radius = c.radius;
    segment.start = c.start;
    segment.end = c.end;
    PolygonShape polygon;
    polygon.radius = c.radius;
    polygon.SetSegment(c.start, c.end);
    PolylineShape polyline;
    polyline.radius = c.radius;
    const Vec2 points[2] = {c.start, c.end};
    polyline.MakeOpen(points, 2);
    const struct {
      const char* name;
      const Shape& shape;
    } casts[] = {{"capsule", capsule},
                 {"capsule with the core reversed", reversed},
                 {"rounded segment", segment},
                 {"rounded polygon", polygon},
                 {"rounded polyline child", polyline}};
    for (const auto& cast : casts) {
      SCOPED_TRACE(cast.name);
      RayHit hit = kSentinelHit;
      ASSERT_TRUE(cast.shape.RayCast(&hit, c.input, kIdentity, 0));
      EXPECT_EQ(hit.fraction, expected.fraction);
      EXPECT_EQ(hit.normal.x, expected.normal.x);
      EXPECT_EQ(hit.normal.y, expected.normal.y);
    }
  }
}

// A capsule aimed at from 10 to 10,000 units away, beyond one end and parallel to its core, so
// that the ray meets that end's cap first: the hit lies where the exact entry into the cap lies,
// within the bound of the entry, whether that cap is the core's start or its end.
TEST_F(CapsuleShapeTest, AimedRaysEnterTheCapWhereTheExactEntryLies) {
  const Vec2 centre = {100.25f, -40.5f};
  const Vec2 heading = {3.0f, 4.0f};
  const Vec2 farEnd = centre + 0.5f * heading;
  ForEachAimedRay([&](const AimedRay& row) {
    const RayInput ray = AimAt(centre, heading, row);
    for (const bool centreIsStart : {true, false}) {
      SCOPED_TRACE(centreIsStart ? "the cap of start" : "the cap of end");
      const CapsuleShape capsule = centreIsStart ? MakeCapsule(row.radius, centre, farEnd)
                                                 : MakeCapsule(row.radius, farEnd, centre);
      RayHit hit = kSentinelHit;
      const bool hits = capsule.RayCast(&hit, ray, kIdentity, 0);
      ExpectDiscEntry(hits, hit, ray, centre, row.radius);
      ExpectMissShortOfTheEntry(capsule, kIdentity, ray, centre, row.radius);
    }
  });
}

// Random capsules (short cores with large radii among them) and rays against the exact entry.
// Rays whose answer changes when the radius or maxFraction moves by 0.1% are left out: there the
// single-precision answer may go either way.
TEST_F(CapsuleShapeTest, MatchesTheExactEntryOnRandomRays) {
  std::mt19937 random(12345);
  int compared = 0;
  int hitCount = 0;
  for (int i = 0; i < 100000; ++i) {
    CapsuleShape capsule;
    capsule.SetEndpoints(Uniform(random, 0.05f, 2.0f),
                         {Uniform(random, -1.5f, 1.5f), Uniform(random, -1.5f, 1.5f)},
                         {Uniform(random, -1.5f, 1.5f), Uniform(random, -1.5f, 1.5f)});
    const Transform xf = {{Uniform(random, -5, 5), Uniform(random, -5, 5)},
                          Rotation::FromAngle(Uniform(random, -kPi, kPi))};
    const RayInput input = {{Uniform(random, -10, 10), Uniform(random, -10, 10)},
                            {Uniform(random, -10, 10), Uniform(random, -10, 10)},
                            Uniform(random, 0.2f, 1.5f)};

    const double radius = capsule.radius;
    const double maxFraction = input.maxFraction;
    const ReferenceHit reference = ReferenceCast(capsule, xf, input, radius, maxFraction);
    bool ambiguous = false;
    for (const double scale : {0.999, 1.001}) {
      ambiguous =
          ambiguous ||
          ReferenceCast(capsule, xf, input, radius * scale, maxFraction).hit != reference.hit ||
          ReferenceCast(capsule, xf, input, radius, maxFraction * scale).hit != reference.hit;
    }
    if (ambiguous) {
      continue;
    }
    ++compared;

    RayHit hit = kSentinelHit;
    const bool hits = capsule.RayCast(&hit, input, xf, 0);
    ASSERT_EQ(hits, reference.hit) << "ray " << i;
    if (!hits) {
      ExpectUntouched(hit);
      continue;
    }
    ++hitCount;
    const double rayLength = (input.to - input.from).Length();
    ASSERT_NEAR(hit.fraction * rayLength, reference.fraction * rayLength, 1e-3) << "ray " << i;
    ASSERT_NEAR(hit.normal.x, reference.normalX, 1e-2) << "ray " << i;
    ASSERT_NEAR(hit.normal.y, reference.normalY, 1e-2) << "ray " << i;
  }
  EXPECT_GT(compared, 90000);
  EXPECT_GT(hitCount, 10000);
}

// --- Bounds and mass ---

TEST_F(CapsuleShapeTest, BoundsIncludeTheFullRadiusWhateverTheArguments) {
  // Core (0, 0)-(2, 0) turned a quarter turn and moved to (1, 1): world core (1, 1)-(1, 3).
  const CapsuleShape capsule = MakeCapsule(0.5f, {0.0f, 0.0f}, {2.0f, 0.0f});
  const Transform xf = {{1.0f, 1.0f}, {1.0f, 0.0f}};
  for (const bool includeMargin : {false, true}) {
    for (const int32_t childIndex : {0, 5}) {
      Aabb box = {};
      capsule.ComputeBounds(&box, xf, childIndex, includeMargin);
      EXPECT_EQ(box.lower, (Vec2{0.5f, 0.5f}));
      EXPECT_EQ(box.upper, (Vec2{1.5f, 3.5f}));
    }
  }
}

TEST_F(CapsuleShapeTest, MassProperties) {
  MassProperties properties;
  // Zero radius: no area, the midpoint as centre.
  MakeCapsule(0.0f, {1.0f, 2.0f}, {3.0f, 6.0f}).ComputeMassProperties(&properties, 5.0f);
  EXPECT_EQ(properties.mass, 0.0f);
  EXPECT_EQ(properties.area, 0.0f);
  EXPECT_EQ(properties.inertia, 0.0f);
  EXPECT_EQ(properties.center, (Vec2{2.0f, 4.0f}));

  // Zero-length core at (1, 0): a disc of radius 2, density 3.
  MakeCapsule(2.0f, {1.0f, 0.0f}, {1.0f, 0.0f}).ComputeMassProperties(&properties, 3.0f);
  EXPECT_FLOAT_EQ(properties.area, 4.0f * kPi);
  EXPECT_FLOAT_EQ(properties.mass, 12.0f * kPi);
  EXPECT_FLOAT_EQ(properties.inertia, 12.0f * kPi * (0.5f * 4.0f + 1.0f));
  EXPECT_EQ(properties.center, (Vec2{1.0f, 0.0f}));

  // Radius 1, core (0, 0)-(0, 2), density 2: caps of mass 2*pi, a core rectangle 2 by 2 of mass 8.
  MakeCapsule(1.0f, {0.0f, 0.0f}, {0.0f, 2.0f}).ComputeMassProperties(&properties, 2.0f);
  const float capsMass = 2.0f * kPi;
  const float coreMass = 8.0f;
  EXPECT_FLOAT_EQ(properties.area, kPi + 4.0f);
  EXPECT_FLOAT_EQ(properties.mass, capsMass + coreMass);
  EXPECT_EQ(properties.center, (Vec2{0.0f, 1.0f}));
  // Caps 2pi * (1/2 + 4/4) = 3pi, core (1 + 4) * 8 / 12 = 10/3, shift 1^2 * (2pi + 8): 5pi + 34/3.
  EXPECT_FLOAT_EQ(properties.inertia, 27.0412966f);
}

}  // namespace
}  // namespace planar
