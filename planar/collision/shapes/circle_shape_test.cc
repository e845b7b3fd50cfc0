#include "planar/collision/shapes/circle_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "planar/common/settings.h"
#include "planar/platform/small_block_allocator.h"
#include "tests/support/aimed_rays.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// A quarter turn with exact sine and cosine, moved by (10, 0): the local point (1, 2) lands on
// (8, 1).
const Transform kQuarterTurn{{10.0f, 0.0f}, {1.0f, 0.0f}};

CircleShape MakeCircle(float radius, Vec2 center) {
  CircleShape circle;
  circle.radius = radius;
  circle.center = center;
  return circle;
}

TEST(CircleShapeTest, RayCastUnitCircle) {
  const CircleShape circle = MakeCircle(1.0f, {0, 0});
  const std::vector<RayCase> cases = {
      {"from outside", {{-2, 0}, {2, 0}, 1.0f}, true, 0.25f, {-1, 0}},
      {"hit exactly at maxFraction", {{-2, 0}, {2, 0}, 0.25f}, true, 0.25f, {-1, 0}},
      {"hit beyond maxFraction", {{-2, 0}, {2, 0}, 0.2f}, false, 0, {}},
      {"maxFraction 0", {{-2, 0}, {2, 0}, 0.0f}, false, 0, {}},
      {"start inside", {{0, 0}, {2, 0}, 1.0f}, false, 0, {}},
      {"start on the circle heading in", {{-1, 0}, {1, 0}, 1.0f}, true, 0.0f, {-1, 0}},
      {"start on the circle heading out", {{1, 0}, {3, 0}, 1.0f}, false, 0, {}},
      {"tangent", {{-2, 1}, {2, 1}, 1.0f}, true, 0.5f, {0, 1}},
      {"line misses", {{-2, 1.5f}, {2, 1.5f}, 1.0f}, false, 0, {}},
      {"pointing away", {{-2, 0}, {-4, 0}, 1.0f}, false, 0, {}},
      {"zero length outside", {{-2, 0}, {-2, 0}, 1.0f}, false, 0, {}},
      {"zero length inside", {{0.5f, 0}, {0.5f, 0}, 1.0f}, false, 0, {}},
      {"zero length on the circle", {{1, 0}, {1, 0}, 1.0f}, false, 0, {}},
      {"NaN start", {{kNaN, 0}, {2, 0}, 1.0f}, false, 0, {}},
      {"NaN end", {{-2, 0}, {2, kNaN}, 1.0f}, false, 0, {}},
      // The crossing parameter comes out as -(-inf + inf), a NaN.
      {"from inside toward minus infinity", {{0.5f, 0}, {-kInfinity, 0}, 1.0f}, false, 0, {}},
  };
  RunRayCases(circle, kIdentity, cases, 0, RayMatch::kExact);
}

TEST(CircleShapeTest, RayCastUsesTheWorldCenter) {
  // Local centre (1, 2) under the quarter turn: world centre (8, 1).
  const CircleShape circle = MakeCircle(0.5f, {1, 2});
  const std::vector<RayCase> cases = {
      {"from below", {{8, -1}, {8, 3}, 1.0f}, true, 0.375f, {0, -1}},
      {"through the local centre", {{0, 2}, {2, 2}, 1.0f}, false, 0, {}},
  };
  RunRayCases(circle, kQuarterTurn, cases, 0, RayMatch::kExact);
}

// A circle away from the origin, as a ball in a scene, aimed at from 10 to 10,000 units away: each
// hit lies where the exact entry of the same float inputs lies, within the bound of the entry.
TEST(CircleShapeTest, AimedRaysEnterWhereTheExactEntryLies) {
  const Vec2 centre = {100.25f, -40.5f};
  ForEachAimedRay([&](const AimedRay& row) {
    const CircleShape circle = MakeCircle(row.radius, centre);
    const RayInput ray = AimAt(centre, {3.0f, 4.0f}, row);
    RayHit hit = kSentinelHit;
    const bool hits = circle.RayCast(&hit, ray, kIdentity, 0);
    ExpectDiscEntry(hits, hit, ray, centre, row.radius);
    ExpectMissShortOfTheEntry(circle, kIdentity, ray, centre, row.radius);
  });
}

// Rays aimed at the centre of a small circle from a few hundred to a few thousand units away.
// Taken from |s|^2 - r^2 and c^2 / rr, both about |s|^2, the entry lost r^2 - |h|^2 to
// cancellation: these hit 0.0023 units early (5% of the radius), 0.027 units late, and not at all.
TEST(CircleShapeTest, SmallCirclesFarAlongTheRay) {
  struct Case {
    const char* name;
    float radius;
    Vec2 centre;
    RayInput ray;
  };
  const Case cases[] = {
      {"radius 0.05, 150 units away", 0.05f, {100.0f, 40.0f}, {{-50, 10}, {250, 70}, 1.0f}},
      {"radius 0.5, 1500 units away", 0.5f, {1000.0f, -400.0f}, {{-500, -700}, {2500, -100}, 1.0f}},
      {"radius 0.5, 4000 units away", 0.5f, {3000.0f, 1000.0f}, {{-1000, 200}, {7000, 1800}, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = kSentinelHit;
    const bool hits = MakeCircle(c.radius, c.centre).RayCast(&hit, c.ray, kIdentity, 0);
    ExpectDiscEntry(hits, hit, c.ray, c.centre, c.radius);
  }
}

// The discriminant rr * (r^2 - |h|^2) of a ray billions of units long overflows: no entry can be
// formed, and the cast misses rather than report one at the start.
TEST(CircleShapeTest, OverflowingDiscriminantMisses) {
  const CircleShape circle = MakeCircle(0x1.98p+33f, {0x1.9741aap+33f, 0x1.7ce468p+34f});
  RunRayCases(circle, kIdentity,
              {{"overflowing discriminant",
                {{-0x1.9p+32f, 0x1.ad7f2ap+8f}, {0x1p+32f, 0x1p+34f}, 1.0f},
                false,
                0,
                {}}});
}

// The squared ray length is compared with kEpsilon itself: a ray starting on the circle and
// heading in hits at fraction 0 only when its squared length reaches kEpsilon.
TEST(CircleShapeTest, RayCastShortRays) {
  const CircleShape circle = MakeCircle(1.0f, {0, 0});
  const float half = std::sqrt(0.5f * kEpsilon);
  ASSERT_EQ(half * half + half * half, kEpsilon);
  const float quarter = 0.5f * half;
  ASSERT_GT(quarter * quarter + quarter * quarter, kEpsilonSq);

  const std::vector<RayCase> cases = {
      {"squared length exactly kEpsilon", {{-1, 0}, {-1 + half, half}, 1.0f}, true, 0.0f, {-1, 0}},
      {"squared length below kEpsilon", {{-1, 0}, {-1 + quarter, quarter}, 1.0f}, false, 0, {}},
  };
  RunRayCases(circle, kIdentity, cases, 0, RayMatch::kExact);
}

TEST(CircleShapeTest, ContainsPointCountsTheBoundary) {
  const float justBeyond = std::nextafter(8.5f, 9.0f);
  struct Case {
    const char* name;
    float radius;
    Vec2 point;
    bool inside;
  };
  // World centre (8, 1).
  const Case cases[] = {
      {"world centre", 0.5f, {8, 1}, true},
      {"on the circle", 0.5f, {8.5f, 1}, true},
      {"on the circle, other axis", 0.5f, {8, 0.5f}, true},
      {"just beyond", 0.5f, {justBeyond, 1}, false},
      {"local centre is not the world centre", 0.5f, {1, 2}, false},
      {"NaN point", 0.5f, {kNaN, 1}, false},
      {"radius 0 contains its centre", 0.0f, {8, 1}, true},
      {"radius 0 contains nothing else", 0.0f, {8, std::nextafter(1.0f, 2.0f)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CircleShape circle = MakeCircle(c.radius, {1, 2});
    EXPECT_EQ(circle.ContainsPoint(kQuarterTurn, c.point), c.inside);
  }
}

// The distance is measured from the centre placed in the world, not from the point taken into the
// local frame. The two differ in rounding: this point lies inside by the first measure only.
TEST(CircleShapeTest, ContainsPointMeasuresFromTheWorldCenter) {
  const CircleShape circle = MakeCircle(1.0f, {0.75f, 0.25f});
  const Transform xf{{1.5f, -0.5f}, Rotation::FromAngle(0.6f)};
  const Vec2 point{2.97784066f, 0.130815819f};
  const Vec2 local = xf.ApplyInverse(point) - circle.center;
  ASSERT_LT(1.0f, local.x * local.x + local.y * local.y)
      << "the point no longer tells the two apart";

  EXPECT_TRUE(circle.ContainsPoint(xf, point));
}

// Restores shapeSkin after a test that changes it.
class CircleShapeSkinTest : public ::testing::Test {
 private:
  ScopedSkin skin_;
};

TEST_F(CircleShapeSkinTest, BoundsAlwaysHoldTheFullRadius) {
  const CircleShape circle = MakeCircle(0.5f, {1.0f, 2.0f});
  // A skin below the radius would shrink a margin-based box: the circle never reads it.
  for (const float skin : {0.0f, 0.4f}) {
    shapeSkin = skin;
    for (const bool includeMargin : {false, true}) {
      for (const int32_t childIndex : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "skin " << skin << ", includeMargin " << includeMargin
                                        << ", child " << childIndex);
        Aabb box{{kNaN, kNaN}, {kNaN, kNaN}};
        circle.ComputeBounds(&box, kQuarterTurn, childIndex, includeMargin);
        EXPECT_EQ(box.lower, (Vec2{7.5f, 0.5f}));
        EXPECT_EQ(box.upper, (Vec2{8.5f, 1.5f}));
      }
    }
  }
}

TEST(CircleShapeTest, MassProperties) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    const char* name;
    float radius;
    Vec2 center;
    float density;
    MassProperties expected;
  };
  const Case cases[] = {
      {"at the origin", 2, {0, 0}, 3, {12 * kPi, {0, 0}, 24 * kPi, 4 * kPi}},
      {"shifted centre", 2, {1, 0}, 3, {12 * kPi, {1, 0}, 36 * kPi, 4 * kPi}},
      {"radius 0", 0, {1, 1}, 3, {0, {1, 1}, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CircleShape circle = MakeCircle(c.radius, c.center);
    MassProperties properties{kNaN, {kNaN, kNaN}, kNaN, kNaN};
    circle.ComputeMassProperties(&properties, c.density);
    EXPECT_FLOAT_EQ(properties.mass, c.expected.mass);
    EXPECT_EQ(properties.center, c.expected.center);
    EXPECT_FLOAT_EQ(properties.inertia, c.expected.inertia);
    EXPECT_FLOAT_EQ(properties.area, c.expected.area);
  }
}

TEST(CircleShapeTest, IsOnePiece) {
  EXPECT_EQ(MakeCircle(1.0f, {0.0f, 0.0f}).ChildCount(), 1);
}

TEST(CircleShapeTest, CloneIsAnEqualCircleInTheAllocatorsStorage) {
  SmallBlockAllocator allocator;
  const auto recordSize = static_cast<int32_t>(sizeof(CircleShape));
  // A freed block of the record's size is the next one the allocator hands out.
  void* expectedStorage = allocator.Allocate(recordSize);
  allocator.Free(expectedStorage, recordSize);

  const CircleShape source = MakeCircle(1.5f, {-2.0f, 0.25f});
  Shape* clone = source.Clone(&allocator);
  EXPECT_EQ(static_cast<void*>(clone), expectedStorage);
  ASSERT_EQ(clone->type, ShapeType::Circle);
  const auto* circle = static_cast<const CircleShape*>(clone);
  EXPECT_EQ(circle->radius, 1.5f);
  EXPECT_EQ(circle->center, (Vec2{-2.0f, 0.25f}));
  EXPECT_EQ(source.center, (Vec2{-2.0f, 0.25f}));

  clone->~Shape();
  allocator.Free(clone, recordSize);
}

}  // namespace
}  // namespace planar
