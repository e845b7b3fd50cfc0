#include "planar/collision/shapes/ray_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "tests/support/ray_cases.h"
#include "tests/support/scoped_skin.h"
#include "tests/support/thin_crossing.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// The segment from a = (0, 0) to b = (1, 0) faces down: RightPerpendicular(b - a) = (0, -1). A
// vertical ray from (x, -1) to (x, 1) reaches it at fraction 0.5, crossing at position x along
// a-b, and every quantity of the test is exact in floats.
RayInput UpwardRayAt(float x) {
  return {{x, -1.0f}, {x, 1.0f}, 1.0f};
}

struct OneSidedCase {
  const char* name;
  RayInput input;
  Vec2 a;
  Vec2 b;
  bool hits;
  float fraction;  // expected on a hit
  Vec2 normal;     // expected on a hit
};

TEST(RayVsSegmentOneSidedTest, Cases) {
  const Vec2 a = {0.0f, 0.0f};
  const Vec2 b = {1.0f, 0.0f};
  const Vec2 down = {0.0f, -1.0f};
  const Vec2 up = {0.0f, 1.0f};
  const float belowLower = std::nextafter(kRaySegmentLowerFactor, -1.0f);
  const float aboveUpper = std::nextafter(kRaySegmentUpperFactor, 2.0f);
  const std::vector<OneSidedCase> cases = {
      {"from the front, square", UpwardRayAt(0.5f), a, b, true, 0.5f, down},
      {"moving with the front normal", {{0.5f, -1.0f}, {0.5f, -3.0f}, 1.0f}, a, b, false, 0, {}},
      {"parallel to the segment", {{-1.0f, -1.0f}, {2.0f, -1.0f}, 1.0f}, a, b, false, 0, {}},
      {"from behind", {{0.5f, 1.0f}, {0.5f, -1.0f}, 1.0f}, a, b, false, 0, {}},
      {"starting behind, moving back", {{0.5f, 1.0f}, {0.5f, 3.0f}, 1.0f}, a, b, false, 0, {}},
      {"a and b swapped: the front is above", UpwardRayAt(0.5f), b, a, false, 0, {}},
      {"a and b swapped, from above", {{0.5f, 1.0f}, {0.5f, -1.0f}, 1.0f}, b, a, true, 0.5f, up},
      {"starting on the line, moving back",
       {{0.5f, 0.0f}, {0.5f, 2.0f}, 1.0f},
       a,
       b,
       true,
       0.0f,
       down},
      {"crossing exactly at maxFraction",
       {{0.5f, -1.0f}, {0.5f, 1.0f}, 0.5f},
       a,
       b,
       true,
       0.5f,
       down},
      {"crossing just beyond maxFraction",
       {{0.5f, -1.0f}, {0.5f, 1.0f}, std::nextafter(0.5f, 0.0f)},
       a,
       b,
       false,
       0,
       {}},
      {"maxFraction 0, start on the line",
       {{0.5f, 0.0f}, {0.5f, 2.0f}, 0.0f},
       a,
       b,
       true,
       0.0f,
       down},
      {"maxFraction 0, start in front", {{0.5f, -1.0f}, {0.5f, 1.0f}, 0.0f}, a, b, false, 0, {}},
      {"crossing at a", UpwardRayAt(0.0f), a, b, true, 0.5f, down},
      {"crossing at b", UpwardRayAt(1.0f), a, b, true, 0.5f, down},
      {"crossing at the lower factor", UpwardRayAt(kRaySegmentLowerFactor), a, b, true, 0.5f, down},
      {"crossing just below the lower factor", UpwardRayAt(belowLower), a, b, false, 0, {}},
      {"crossing at the upper factor", UpwardRayAt(kRaySegmentUpperFactor), a, b, true, 0.5f, down},
      {"crossing just above the upper factor", UpwardRayAt(aboveUpper), a, b, false, 0, {}},
      {"crossing well beside the segment", UpwardRayAt(1.001f), a, b, false, 0, {}},
      {"coincident segment points", UpwardRayAt(0.5f), {0.5f, 0.0f}, {0.5f, 0.0f}, false, 0, {}},
      // Ray and segment of length 1e-7 meeting square: an approach value of 1e-14.
      {"ray and segment too short",
       {{0.5e-7f, -0.5e-7f}, {0.5e-7f, 0.5e-7f}, 1.0f},
       a,
       {1e-7f, 0.0f},
       false,
       0,
       {}},
      {"the same a thousand times larger",
       {{0.5e-4f, -0.5e-4f}, {0.5e-4f, 0.5e-4f}, 1.0f},
       a,
       {1e-4f, 0.0f},
       true,
       0.5f,
       down},
      {"NaN from", {{kNaN, -1.0f}, {0.5f, 1.0f}, 1.0f}, a, b, false, 0, {}},
      {"NaN to", {{0.5f, -1.0f}, {0.5f, kNaN}, 1.0f}, a, b, false, 0, {}},
      {"NaN maxFraction", {{0.5f, -1.0f}, {0.5f, 1.0f}, kNaN}, a, b, false, 0, {}},
      {"NaN a", UpwardRayAt(0.5f), {kNaN, 0.0f}, b, false, 0, {}},
      {"NaN b", UpwardRayAt(0.5f), a, {1.0f, kNaN}, false, 0, {}},
      // A segment shorter than kEpsilon keeps its front normal unnormalised.
      {"segment 1e-8 long", UpwardRayAt(0.5e-8f), a, {1e-8f, 0.0f}, true, 0.5f, {0.0f, -1e-8f}},
      // Products past the float range leave no fraction: the height and approach values both
      // overflow (their quotient would be NaN), or the approach value alone (the quotient 0).
      {"height and approach overflow",
       {{0.5f, -1e38f}, {0.5f, 1e38f}, 1.0f},
       a,
       {10.0f, 0.0f},
       false,
       0,
       {}},
      {"approach overflows", {{0.5f, -1.0f}, {0.5f, 3e38f}, 1.0f}, a, {10.0f, 0.0f}, false, 0, {}},
  };
  for (const OneSidedCase& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = kSentinelHit;
    const bool hits = RayVsSegmentOneSided(&hit, c.input, c.a, c.b);
    EXPECT_EQ(hits, c.hits);
    if (hits != c.hits) {
      continue;
    }
    if (c.hits) {
      EXPECT_EQ(hit.fraction, c.fraction);
      EXPECT_EQ(hit.normal.x, c.normal.x);
      EXPECT_EQ(hit.normal.y, c.normal.y);
    } else {
      ExpectUntouched(hit);
    }
  }
}

TEST(RayVsSegmentOneSidedTest, NormalIsTheUnitFrontNormal) {
  // Segment (0, 0)-(3, 4): RightPerpendicular is (4, -3), unit (0.8, -0.6). The ray comes along
  // minus that normal toward the midpoint (1.5, 2) from two units away.
  const RayInput input = {{3.1f, 0.8f}, {-0.1f, 3.2f}, 1.0f};
  RayHit hit = kSentinelHit;
  ASSERT_TRUE(RayVsSegmentOneSided(&hit, input, {0.0f, 0.0f}, {3.0f, 4.0f}));
  EXPECT_NEAR(hit.normal.x, 0.8f, 1e-6f);
  EXPECT_NEAR(hit.normal.y, -0.6f, 1e-6f);
  EXPECT_NEAR(hit.fraction, 0.5f, 1e-6f);
}

struct TwoSidedCase {
  const char* name;
  Vec2 p1;
  Vec2 p2;
  Vec2 q1;
  Vec2 q2;
  bool hits;
  float fraction;  // expected on a hit
  Vec2 normal;     // expected on a hit
};

TEST(RayVsSegmentTwoSidedTest, Cases) {
  // The segment from (0, -1) to (0, 1) on the y axis.
  const Vec2 q1 = {0.0f, -1.0f};
  const Vec2 q2 = {0.0f, 1.0f};
  const std::vector<TwoSidedCase> cases = {
      {"from the left", {-1.0f, 0.0f}, {3.0f, 0.0f}, q1, q2, true, 0.25f, {-1.0f, 0.0f}},
      {"from the right", {1.0f, 0.0f}, {-3.0f, 0.0f}, q1, q2, true, 0.25f, {1.0f, 0.0f}},
      {"segment points swapped", {-1.0f, 0.0f}, {3.0f, 0.0f}, q2, q1, true, 0.25f, {-1.0f, 0.0f}},
      {"through the end point q2", {-1.0f, 2.0f}, {1.0f, 0.0f}, q1, q2, true, 0.5f, {-1.0f, 0.0f}},
      {"through the end point q1", {1.0f, -2.0f}, {-1.0f, 0.0f}, q1, q2, true, 0.5f, {1.0f, 0.0f}},
      {"no maxFraction: crossing close to the end",
       {-0.99f, 0.0f},
       {0.01f, 0.0f},
       q1,
       q2,
       true,
       0.99f,
       {-1.0f, 0.0f}},
      {"ending on the line", {-1.0f, 0.0f}, {0.0f, 0.0f}, q1, q2, false, 0, {}},
      {"starting on the line", {0.0f, 0.0f}, {1.0f, 0.0f}, q1, q2, false, 0, {}},
      {"lying along the segment", {0.0f, -2.0f}, {0.0f, 2.0f}, q1, q2, false, 0, {}},
      {"passing beside the segment", {-1.0f, 2.0f}, {1.0f, 2.0f}, q1, q2, false, 0, {}},
      {"stopping short", {-3.0f, 0.0f}, {-1.0f, 0.0f}, q1, q2, false, 0, {}},
      {"coincident segment points",
       {-1.0f, 0.0f},
       {1.0f, 0.0f},
       {0.0f, 0.0f},
       {0.0f, 0.0f},
       false,
       0,
       {}},
      {"zero-length ray", {-1.0f, 0.0f}, {-1.0f, 0.0f}, q1, q2, false, 0, {}},
      {"NaN p1", {kNaN, 0.0f}, {3.0f, 0.0f}, q1, q2, false, 0, {}},
      {"NaN p2", {-1.0f, 0.0f}, {3.0f, kNaN}, q1, q2, false, 0, {}},
      {"NaN q1", {-1.0f, 0.0f}, {3.0f, 0.0f}, {kNaN, -1.0f}, q2, false, 0, {}},
      {"NaN q2", {-1.0f, 0.0f}, {3.0f, 0.0f}, q1, {0.0f, kNaN}, false, 0, {}},
      // A segment whose normal is shorter than kEpsilon keeps it unnormalised; one whose squared
      // length overflows still gives the unit normal.
      {"segment 1e-8 long",
       {-1.0f, 0.0f},
       {3.0f, 0.0f},
       {0.0f, -0.5e-8f},
       {0.0f, 0.5e-8f},
       true,
       0.25f,
       {-1e-8f, 0.0f}},
      {"segment 2e30 long",
       {-1.0f, 0.0f},
       {3.0f, 0.0f},
       {0.0f, -1e30f},
       {0.0f, 1e30f},
       true,
       0.25f,
       {-1.0f, 0.0f}},
      // Side measures whose products underflow to 0: the signs decide, as at any other scale.
      {"segment beside the ray, tiny measures on one side",
       {0.0f, -5e-36f},
       {0.0f, 5e-36f},
       {1.0f, 0.0f},
       {1e20f, 0.0f},
       false,
       0,
       {}},
      {"crossing at 1e-20 across",
       {-1e-20f, 0.0f},
       {1e-20f, 0.0f},
       {0.0f, -1e-20f},
       {0.0f, 1e-20f},
       true,
       0.5f,
       {-2e-20f, 0.0f}},
      // The start's and end's measures are finite, their sum is not: no position to report.
      {"crossing measures whose sum overflows",
       {-1e38f, 0.0f},
       {1e38f, 0.0f},
       q1,
       q2,
       false,
       0,
       {}},
  };
  for (const TwoSidedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 normal = kSentinelHit.normal;
    float fraction = kSentinelHit.fraction;
    const bool hits = RayVsSegmentTwoSided(c.p1, c.p2, c.q1, c.q2, &normal, &fraction);
    EXPECT_EQ(hits, c.hits);
    if (hits != c.hits) {
      continue;
    }
    if (c.hits) {
      EXPECT_NEAR(fraction, c.fraction, 1e-6f);
      EXPECT_EQ(normal.x, c.normal.x);
      EXPECT_EQ(normal.y, c.normal.y);
    } else {
      EXPECT_EQ(normal.x, kSentinelHit.normal.x);
      EXPECT_EQ(normal.y, kSentinelHit.normal.y);
      EXPECT_EQ(fraction, kSentinelHit.fraction);
    }
  }
}

TEST(RayVsSegmentTwoSidedTest, ReversedRayAndSwappedSegment) {
  const Vec2 p1 = {-1.0f, 0.3f};
  const Vec2 p2 = {2.0f, -0.2f};
  const Vec2 q1 = {0.5f, -1.0f};
  const Vec2 q2 = {0.2f, 1.5f};
  Vec2 normal;
  float fraction;
  ASSERT_TRUE(RayVsSegmentTwoSided(p1, p2, q1, q2, &normal, &fraction));
  EXPECT_GT(Dot(normal, p1 - q1), 0.0f) << "the normal faces the ray's start";

  Vec2 reversedNormal;
  float reversedFraction;
  ASSERT_TRUE(RayVsSegmentTwoSided(p2, p1, q1, q2, &reversedNormal, &reversedFraction));
  EXPECT_NEAR(reversedFraction, 1.0f - fraction, 1e-6f);
  EXPECT_FLOAT_EQ(reversedNormal.x, -normal.x);
  EXPECT_FLOAT_EQ(reversedNormal.y, -normal.y);

  Vec2 swappedNormal;
  float swappedFraction;
  ASSERT_TRUE(RayVsSegmentTwoSided(p1, p2, q2, q1, &swappedNormal, &swappedFraction));
  EXPECT_NEAR(swappedFraction, fraction, 1e-6f);
  EXPECT_FLOAT_EQ(swappedNormal.x, normal.x);
  EXPECT_FLOAT_EQ(swappedNormal.y, normal.y);
}

// One thin piece a-b (local to `placement`) and one world ray, with the expected outcome.
struct ThinPieceCase {
  std::string name;
  Transform placement;
  Vec2 a;
  Vec2 b;
  RayInput input;
  bool hits;
};

// The crossing test itself on the ray taken into the piece's frame, as the thin casts call it.
bool CrossingTestCast(RayHit* hit, const ThinPieceCase& c) {
  const Vec2 p1 = c.placement.ApplyInverse(c.input.from);
  const Vec2 p2 = c.placement.ApplyInverse(c.input.to);
  Vec2 normal;
  float fraction;
  if (!RayVsSegmentTwoSided(p1, p2, c.a, c.b, &normal, &fraction) ||
      !(fraction <= c.input.maxFraction)) {
    return false;
  }
  hit->normal = c.placement.rotation.Rotate(normal);
  hit->fraction = fraction;
  return true;
}

// Each case cast by every thin kind that reaches the crossing test: the test itself, a thin
// segment, a thin polyline child between two neighbours, and a thin two-vertex polygon.
std::vector<std::pair<const char*, bool>> CastByEveryThinKind(const ThinPieceCase& c,
                                                              std::vector<RayHit>* hits) {
  SegmentShape segment;
  segment.start = c.a;
  segment.end = c.b;
  PolylineShape polyline;
  const Vec2 points[] = {c.a - (c.b - c.a), c.a, c.b, c.b + (c.b - c.a)};
  polyline.MakeOpen(points, 4);
  PolygonShape polygon;
  polygon.SetSegment(c.a, c.b);

  hits->assign(4, kSentinelHit);
  return {
      {"crossing test", CrossingTestCast(&(*hits)[0], c)},
      {"segment", segment.RayCast(&(*hits)[1], c.input, c.placement, 0)},
      {"polyline child", polyline.RayCast(&(*hits)[2], c.input, c.placement, 1)},
      {"two-vertex polygon", polygon.RayCast(&(*hits)[3], c.input, c.placement, 0)},
  };
}

// Rays aimed at thin pieces from 100 to 10,000 units away, at several angles to pieces 0.01 to 10
// long, in the world frame and in a turned frame far from the origin. Every hit lies within the
// bound derived in thin_crossing.h of the double-precision crossing of the same float inputs, has
// the unit normal that faces the ray's start, and a maxFraction below the crossing by more than
// the bound turns it into a miss. The named rows are rays from afar that crossing measures taken
// from the ray's start to the piece's ends (products about the squared distance) get wrong.
TEST(RayVsSegmentTwoSidedTest, ThinPiecesHitFromAfar) {
  ScopedSkin skin(0.01f);  // every kind thin at its default radius
  const Transform world = kIdentity;
  const Transform turned = {{2500.0f, -1300.0f}, Rotation::FromAngle(0.6f)};
  std::vector<ThinPieceCase> cases = {
      // Crossed 0.22 along the piece at 0.666671165, 15 units early when measured from the start
      // to the piece's ends.
      {"0.56 long, from 11,700 units",
       world,
       {88.0f, 24.0f},
       {88.25f, 24.5f},
       {{-8090.0f, 8367.0f}, {4177.0f, -4147.25f}, 1.0f},
       true},
      // The same ray stops 8.3 units short of the piece.
      {"0.56 long, stopping 8.3 units short by maxFraction",
       world,
       {88.0f, 24.0f},
       {88.25f, 24.5f},
       {{-8090.0f, 8367.0f}, {4177.0f, -4147.25f}, 0.6662f},
       false},
      // Its end lies 8 units short of the piece's line.
      {"0.56 long, ending 8 units short",
       world,
       {88.0f, 24.0f},
       {88.25f, 24.5f},
       {{-8090.0f, 8367.0f}, {82.4550476f, 29.8233833f}, 1.0f},
       false},
      {"0.56 long, ending 1 unit beyond",
       world,
       {88.0f, 24.0f},
       {88.25f, 24.5f},
       {{-8090.0f, 8367.0f}, {88.7551956f, 23.3962479f}, 1.0f},
       true},
      // Every value exact: the ray crosses the piece's middle at fraction 2/3.
      {"0.56 long, crossed in the middle from 6,800 units",
       world,
       {1741.0f, 153.0f},
       {1741.25f, 153.5f},
       {{-1326.0f, -5986.0f}, {3274.6875f, 3222.875f}, 1.0f},
       true},
  };

  const float kDegree = 0.017453292519943295f;
  for (const float length : {0.01f, 0.1f, 1.0f, 10.0f}) {
    for (const float distance : {100.0f, 1000.0f, 10000.0f}) {
      for (const float angle : {90.0f, 30.0f, 5.0f}) {
        for (const bool inTurnedFrame : {false, true}) {
          // The piece runs at 20 degrees in its frame; the ray meets it 0.3 along, at `angle`
          // to it, from `distance` away, and runs as far again beyond.
          const Vec2 center = inTurnedFrame ? Vec2{40.0f, 70.0f} : Vec2{-5000.3f, 7000.7f};
          const Vec2 along = {std::cos(20.0f * kDegree), std::sin(20.0f * kDegree)};
          const Vec2 a = center - 0.5f * length * along;
          const Vec2 b = center + 0.5f * length * along;
          const Transform placement = inTurnedFrame ? turned : world;
          const Vec2 target = placement.Apply(a + 0.3f * (b - a));
          const Vec2 direction = placement.rotation.Rotate(
              {std::cos((20.0f + angle) * kDegree), std::sin((20.0f + angle) * kDegree)});
          const RayInput input = {target - distance * direction, target + distance * direction,
                                  1.0f};
          char name[96];
          std::snprintf(name, sizeof(name), "%g long, from %g, at %g degrees, %s", length, distance,
                        angle, inTurnedFrame ? "turned frame" : "world frame");
          cases.push_back({name, placement, a, b, input, true});
        }
      }
    }
  }

  for (const ThinPieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ThinCrossing exact = ExactThinCrossing(c.input, c.placement, c.a, c.b);
    std::vector<RayHit> hits;
    const auto outcomes = CastByEveryThinKind(c, &hits);
    for (size_t k = 0; k < outcomes.size(); ++k) {
      SCOPED_TRACE(outcomes[k].first);
      const RayHit& hit = hits[k];
      EXPECT_EQ(outcomes[k].second, c.hits);
      ExpectWithinContract(outcomes[k].second, hit, c.input);
      if (!c.hits || !outcomes[k].second) {
        continue;
      }
      EXPECT_NEAR(hit.fraction, exact.fraction, exact.fractionTolerance);
      const Vec2 facing = c.placement.rotation.Rotate(exact.localFromNormal);
      EXPECT_NEAR(hit.normal.x, facing.x, 1e-6f);
      EXPECT_NEAR(hit.normal.y, facing.y, 1e-6f);
    }
    if (!c.hits) {
      // A clean miss: the crossing lies beyond the ray's reach by more than the bound.
      const double reach = c.input.maxFraction < 1.0f ? c.input.maxFraction : 1.0;
      EXPECT_GT(exact.fraction, reach + exact.fractionTolerance);
      continue;
    }

    // maxFraction short of the crossing by more than the bound: a miss; beyond it: a hit.
    for (const double offset : {-2.0, 2.0}) {
      ThinPieceCase bounded = c;
      bounded.input.maxFraction =
          static_cast<float>(exact.fraction + offset * exact.fractionTolerance);
      const auto boundedOutcomes = CastByEveryThinKind(bounded, &hits);
      for (const auto& [kind, hit] : boundedOutcomes) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(hit, offset > 0.0) << "maxFraction " << bounded.input.maxFraction;
      }
    }
  }
  // The named crossings, in the double-precision reference.
  EXPECT_NEAR(ExactThinCrossing(cases[0].input, world, cases[0].a, cases[0].b).fraction,
              0.666671165, 1e-9);
  EXPECT_NEAR(ExactThinCrossing(cases[4].input, world, cases[4].a, cases[4].b).fraction, 2.0 / 3.0,
              1e-15);
}

// Infinite coordinates are bad input: the tests must neither fail nor report a crossing outside
// the ray.
TEST(RayVsSegmentTest, InfiniteCoordinatesStayWithinTheRay) {
  const Vec2 ends[] = {{kInfinity, 0.0f}, {0.5f, kInfinity}, {-kInfinity, kInfinity}};
  for (const Vec2 far : ends) {
    RayHit hit = kSentinelHit;
    if (RayVsSegmentOneSided(&hit, {{0.5f, -1.0f}, far, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f})) {
      EXPECT_GE(hit.fraction, 0.0f);
      EXPECT_LE(hit.fraction, 1.0f);
    }
    Vec2 normal;
    float fraction;
    if (RayVsSegmentTwoSided({-1.0f, 0.0f}, far, {0.0f, -1.0f}, {0.0f, 1.0f}, &normal, &fraction)) {
      EXPECT_GE(fraction, 0.0f);
      EXPECT_LE(fraction, 1.0f);
    }
  }
}

}  // namespace
}  // namespace planar
