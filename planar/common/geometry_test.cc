/*
 * Tests the value types of the geometry header down to the last bit. The tests cover Normalize's
 * use of an inverse, its kEpsilon threshold and its infinite or NaN returns, and the turning sense
 * of the perpendiculars. They also cover clamping and short segments in NearestPointOnSegment,
 * Transform round trips, exact sweep end poses and extrapolation. The last tests show how Aabb
 * union, overlap and containment treat ties, boundaries and NaN.
 */
#include "planar/common/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "tests/support/values.h"

namespace planar {
namespace {

TEST(Vec2Test, NormalizeMultipliesByTheInverseOfTheLength) {
  // 12/13 and 12*(1/13) differ in the last bit: the division is taken once, then multiplied.
  Vec2 v{5.0f, 12.0f};
  const float inverse = 1.0f / 13.0f;
  // Guards the premise: if the two roundings agreed, the test could not tell division from
  // multiplication.
  ASSERT_NE(12.0f * inverse, 12.0f / 13.0f);

  EXPECT_EQ(v.Normalize(), 13.0f);
  EXPECT_EQ(v.x, 5.0f * inverse);
  EXPECT_EQ(v.y, 12.0f * inverse);
}

TEST(Vec2Test, NormalizeThreshold) {
  // The largest float below kEpsilon, the first length Normalize must leave alone.
  const float belowEpsilon = std::nextafter(kEpsilon, 0.0f);
  struct Case {
    const char* name;
    Vec2 v;
    float length;  // expected result; 0 means the vector is left as it was
    Vec2 after;
  };
  const Case cases[] = {
      {"zero vector", {0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
      {"length exactly kEpsilon is normalised", {0.0f, -kEpsilon}, kEpsilon, {0.0f, -1.0f}},
      {"just below kEpsilon is left unchanged", {belowEpsilon, 0.0f}, 0.0f, {belowEpsilon, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 v = c.v;
    EXPECT_EQ(v.Normalize(), c.length);
    EXPECT_EQ(v.x, c.after.x);
    EXPECT_EQ(v.y, c.after.y);
  }
}

// Where the length is infinite or NaN, Normalize returns it and the vector is divided by it: the
// ray casts tell an overflowed normal from a short one by this return.
TEST(Vec2Test, NormalizeReturnsAnInfiniteOrNaNLength) {
  struct Case {
    const char* name;
    Vec2 v;
    bool infinite;  // else NaN
    Vec2 after;     // kNaN where the coordinate is NaN
  };
  // Traced: 3e19 and -4e19 square past the float range, so the length is infinite and its inverse
  // 0, leaving 0 and -0. An infinite coordinate times 0 gives NaN, while 1 times 0 gives 0.
  const Case cases[] = {
      {"squares past the float range", {3e19f, -4e19f}, true, {0.0f, -0.0f}},
      {"an infinite coordinate", {kInfinity, 1.0f}, true, {kNaN, 0.0f}},
      {"a NaN coordinate", {1.0f, kNaN}, false, {kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 v = c.v;
    const float length = v.Normalize();
    if (c.infinite) {
      EXPECT_EQ(length, kInfinity);
    } else {
      EXPECT_TRUE(std::isnan(length));
    }
    for (const auto& [got, expected] : {std::tuple{v.x, c.after.x}, std::tuple{v.y, c.after.y}}) {
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        // signbit is checked because -0 == 0 would hide the sign of a zero result.
        EXPECT_EQ(std::signbit(got), std::signbit(expected));
        EXPECT_EQ(got, expected);
      }
    }
  }
}

TEST(Vec2Test, PerpendicularsAndCrossFollowTheTurningSense) {
  const Vec2 east{1.0f, 0.0f};
  const Vec2 north{0.0f, 1.0f};
  EXPECT_EQ(RightPerpendicular(east), (Vec2{0.0f, -1.0f}));
  EXPECT_EQ(LeftPerpendicular(east), north);
  EXPECT_GT(Cross(east, north), 0.0f);
  EXPECT_LT(Cross(north, east), 0.0f);
  // A counter-clockwise edge gets an outward normal from RightPerpendicular.
  EXPECT_EQ(RightPerpendicular(north), east);
}

TEST(NearestPointOnSegmentTest, ClampedToTheFarEndIsComputedNotCopied) {
  const Vec2 a{0.1f, 0.2f};
  const Vec2 b{-2.0f, -0.9f};
  const Vec2 e = b - a;
  const Vec2 aPlusE{a.x + e.x, a.y + e.y};
  // Confirms that a + (b - a) misses b in float for these endpoints; otherwise the test would
  // prove nothing.
  ASSERT_NE(aPlusE.x, b.x);
  ASSERT_NE(aPlusE.y, b.y);

  const Vec2 beyondB{-5.0f, -3.0f};
  // (-5, -3) projects past b, so t clamps to 1 and the result is a + e rather than b.
  const Vec2 nearest = NearestPointOnSegment(beyondB, a, b);
  EXPECT_EQ(nearest.x, aPlusE.x);
  EXPECT_EQ(nearest.y, aPlusE.y);
  // p = b projects to exactly t = 1 and takes the same path.
  EXPECT_EQ(NearestPointOnSegment(b, a, b), aPlusE);
}

TEST(NearestPointOnSegmentTest, Cases) {
  // A segment whose squared length is exactly kEpsilonSq is long enough to project on.
  const float side = std::sqrt(kEpsilonSq);
  ASSERT_EQ(side * side, kEpsilonSq);
  const float shortSide = 0.5f * side;

  struct Case {
    const char* name;
    Vec2 p, a, b;
    Vec2 expected;
  };
  // Midpoint case: e = (2, 4) and p - a = (3, 1), so t = (6 + 4) / 20 = 0.5 and the point is (2,
  // 3). In the before-a case the dot product is -10, clamped to 0.
  const Case cases[] = {
      {"before a gives a", {-4.0f, 1.0f}, {1.0f, 1.0f}, {3.0f, 5.0f}, {1.0f, 1.0f}},
      {"on the perpendicular through the midpoint",
       {4.0f, 2.0f},
       {1.0f, 1.0f},
       {3.0f, 5.0f},
       {2.0f, 3.0f}},
      {"a equal to b gives a", {7.0f, -2.0f}, {1.5f, 2.5f}, {1.5f, 2.5f}, {1.5f, 2.5f}},
      {"shorter than the threshold gives a",
       {7.0f, 0.0f},
       {0.0f, 0.0f},
       {shortSide, 0.0f},
       {0.0f, 0.0f}},
      {"squared length exactly kEpsilonSq projects",
       {7.0f, 0.0f},
       {0.0f, 0.0f},
       {side, 0.0f},
       {side, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 nearest = NearestPointOnSegment(c.p, c.a, c.b);
    EXPECT_EQ(nearest.x, c.expected.x);
    EXPECT_EQ(nearest.y, c.expected.y);
  }
}

TEST(NearestPointOnSegmentTest, NaNPointIsNotClamped) {
  // (NaN - 0) * 2 makes t NaN. It skips both clamps and reaches both coordinates, y too, since 0 *
  // NaN is NaN.
  const Vec2 nearest = NearestPointOnSegment({kNaN, 0.0f}, {0.0f, 0.0f}, {2.0f, 0.0f});
  EXPECT_TRUE(std::isnan(nearest.x));
  EXPECT_TRUE(std::isnan(nearest.y));
}

TEST(TransformTest, QuarterTurnAndTranslation) {
  // Sine 1 and cosine 0 make a quarter turn: (1, 2) turns to (-2, 1) and moves to (8, 1).
  const Transform xf{{10.0f, 0.0f}, {1.0f, 0.0f}};
  EXPECT_EQ(xf.rotation.Rotate({1.0f, 0.0f}), (Vec2{0.0f, 1.0f}));
  EXPECT_EQ(xf.rotation.RotateInverse({0.0f, 1.0f}), (Vec2{1.0f, 0.0f}));
  EXPECT_EQ(xf.Apply({1.0f, 2.0f}), (Vec2{8.0f, 1.0f}));
  EXPECT_EQ(xf.ApplyInverse({8.0f, 1.0f}), (Vec2{1.0f, 2.0f}));

  // Sine 0 and cosine 1: no turn, a pure shift.
  const Transform translation{{0.25f, -3.0f}, {0.0f, 1.0f}};
  EXPECT_EQ(translation.Apply({1.5f, 2.0f}), (Vec2{1.75f, -1.0f}));
  EXPECT_EQ(translation.ApplyInverse({1.75f, -1.0f}), (Vec2{1.5f, 2.0f}));
}

TEST(TransformTest, ApplyInverseUndoesApply) {
  const Transform xf{{-3.5f, 12.25f}, Rotation::FromAngle(2.3f)};
  const Vec2 p{0.7f, -4.1f};
  const Vec2 back = xf.ApplyInverse(xf.Apply(p));
  // Turning and turning back rounds twice, so only nearness is asserted.
  EXPECT_NEAR(back.x, p.x, 1e-5f);
  EXPECT_NEAR(back.y, p.y, 1e-5f);
}

class MotionSweepTest : public ::testing::Test {
 protected:
  // start + (end - start) differs from end in float for these values, so an interpolation
  // written that way misses the end pose at beta = 1.
  const MotionSweep sweep_{{1.0f, 0.5f}, {0.1f, 0.2f}, {-2.0f, -0.9f}, 0.3f, -0.9f, 7.0f};

  // Recomputes the expected pose with the formula TransformAt uses, from the same FromAngle, so
  // the comparison can be exact.
  static void ExpectPose(const Transform& xf, Vec2 center, float angle, Vec2 localCenter) {
    const Rotation q = Rotation::FromAngle(angle);
    EXPECT_EQ(xf.rotation.sine, q.sine);
    EXPECT_EQ(xf.rotation.cosine, q.cosine);
    EXPECT_EQ(xf.position.x, center.x - (q.cosine * localCenter.x - q.sine * localCenter.y));
    EXPECT_EQ(xf.position.y, center.y - (q.sine * localCenter.x + q.cosine * localCenter.y));
  }
};

TEST_F(MotionSweepTest, EndpointsGiveTheStartAndEndPoses) {
  ASSERT_NE(sweep_.startCenter.x + (sweep_.endCenter.x - sweep_.startCenter.x), sweep_.endCenter.x);
  ASSERT_NE(sweep_.startAngle + (sweep_.endAngle - sweep_.startAngle), sweep_.endAngle);

  Transform xf{};
  sweep_.TransformAt(&xf, 0.0f);
  {
    SCOPED_TRACE("beta 0");
    ExpectPose(xf, sweep_.startCenter, sweep_.startAngle, sweep_.localCenter);
  }
  sweep_.TransformAt(&xf, 1.0f);
  {
    SCOPED_TRACE("beta 1");
    ExpectPose(xf, sweep_.endCenter, sweep_.endAngle, sweep_.localCenter);
  }
}

TEST_F(MotionSweepTest, LocalCenterLandsOnTheInterpolatedCenter) {
  Transform xf{};
  sweep_.TransformAt(&xf, 0.5f);
  const Vec2 center = xf.Apply(sweep_.localCenter);
  // Halfway between (0.1, 0.2) and (-2, -0.9) is (-0.95, -0.35); the body's localCenter must land
  // there.
  EXPECT_NEAR(center.x, -0.95f, 1e-6f);
  EXPECT_NEAR(center.y, -0.35f, 1e-6f);
}

TEST(MotionSweepExtrapolationTest, BetaTwoContinuesPastTheEnd) {
  // With localCenter at the origin the position is the interpolated centre itself.
  const MotionSweep sweep{{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 2.0f}, 0.0f, 0.25f, 0.0f};
  Transform xf{};
  // beta 2 gives alpha -1: centre 2 * (1, 2) = (2, 4), angle 2 * 0.25 = 0.5.
  sweep.TransformAt(&xf, 2.0f);
  EXPECT_EQ(xf.position, (Vec2{2.0f, 4.0f}));
  const Rotation expected = Rotation::FromAngle(0.5f);
  EXPECT_EQ(xf.rotation.sine, expected.sine);
  EXPECT_EQ(xf.rotation.cosine, expected.cosine);
}

TEST(AabbTest, EncloseIntoEitherArgumentGivesTheUnion) {
  const Aabb a{{-1.0f, 2.0f}, {3.0f, 4.0f}};
  const Aabb b{{0.0f, -5.0f}, {1.0f, 6.0f}};
  const Aabb expected{{-1.0f, -5.0f}, {3.0f, 6.0f}};

  Aabb intoA = a;
  // Passing the box being written as an argument checks that writing lower does not disturb the
  // upper values still to be read.
  intoA.Enclose(intoA, b);
  Aabb intoB = b;
  intoB.Enclose(a, intoB);
  Aabb self = a;
  self.Enclose(self, self);
  for (const auto& [name, box, want] :
       {std::tuple{"into a", intoA, expected}, std::tuple{"into b", intoB, expected},
        std::tuple{"with itself", self, a}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(box.lower, want.lower);
    EXPECT_EQ(box.upper, want.upper);
  }
}

TEST(AabbTest, EncloseTakesBWhereTheValuesAreEqualOrUnordered) {
  // -0 and +0 compare equal, so the sign of the result shows which argument was taken.
  const Aabb a{{-0.0f, kNaN}, {0.0f, 1.0f}};
  const Aabb b{{0.0f, 1.0f}, {-0.0f, kNaN}};
  Aabb box{};
  box.Enclose(a, b);
  EXPECT_FALSE(std::signbit(box.lower.x));
  EXPECT_EQ(box.lower.y, 1.0f);
  EXPECT_TRUE(std::signbit(box.upper.x));
  EXPECT_TRUE(std::isnan(box.upper.y));
}

TEST(AabbTest, Perimeter) {
  EXPECT_EQ((Aabb{{1.5f, -2.0f}, {1.5f, -2.0f}}.Perimeter()), 0.0f);
  // Width 2 and height 3 give 2 * 5 = 10.
  EXPECT_EQ((Aabb{{-1.0f, 0.0f}, {1.0f, 3.0f}}.Perimeter()), 10.0f);
}

TEST(AabbTest, OverlapAndContainmentCountTheBoundaryAndRejectNaN) {
  const Aabb unit{{0.0f, 0.0f}, {1.0f, 1.0f}};
  struct Case {
    const char* name;
    Aabb other;
    bool overlaps;  // BoxesOverlap(unit, other), which must equal BoxesOverlap(other, unit)
    bool contains;  // BoxContains(unit, other)
  };
  // The touching cases share only a boundary yet overlap. The Apart cases sit one float step away
  // and do not. Any NaN makes its comparison false.
  const Case cases[] = {
      {"Itself", unit, true, true},
      {"Inside", {{0.25f, 0.25f}, {0.75f, 0.75f}}, true, true},
      {"PointOnTheCorner", {{1.0f, 1.0f}, {1.0f, 1.0f}}, true, true},
      {"TouchingEdge", {{1.0f, 0.0f}, {2.0f, 1.0f}}, true, false},
      {"TouchingCorner", {{1.0f, 1.0f}, {2.0f, 2.0f}}, true, false},
      {"CrossingOneSide", {{0.5f, 0.5f}, {1.5f, 0.75f}}, true, false},
      {"Around", {{-1.0f, -1.0f}, {2.0f, 2.0f}}, true, false},
      {"ApartInX", {{std::nextafter(1.0f, 2.0f), 0.0f}, {2.0f, 1.0f}}, false, false},
      {"ApartInY", {{0.0f, -2.0f}, {1.0f, std::nextafter(0.0f, -1.0f)}}, false, false},
      {"NaNLower", {{kNaN, 0.25f}, {0.75f, 0.75f}}, false, false},
      {"NaNUpper", {{0.25f, 0.25f}, {0.75f, kNaN}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoxesOverlap(unit, c.other), c.overlaps);
    EXPECT_EQ(BoxesOverlap(c.other, unit), c.overlaps);
    EXPECT_EQ(BoxContains(unit, c.other), c.contains);
  }
  // NaN in the outer box fails containment too.
  EXPECT_FALSE(BoxContains(Aabb{{kNaN, 0.0f}, {1.0f, 1.0f}}, Aabb{{0.5f, 0.5f}, {0.5f, 0.5f}}));
}

}  // namespace
}  // namespace planar
