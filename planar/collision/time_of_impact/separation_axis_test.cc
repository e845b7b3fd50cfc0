/*
 * Tests SeparationAxis on two hand-placed unit squares. The tests cover the kind Setup picks from
 * the cache, the axis, midpoint and separation it stores, and the sign flip. A fixture with
 * turning, moving sweeps checks that Setup, FindDeepest and Measure agree bit for bit and that
 * FindDeepest's vertices come at least as near as any pair. Further tests cover copied sweeps,
 * lowest-index ties, kinds outside the enum and the range check on measured indices.
 */
#include "planar/collision/time_of_impact/separation_axis.h"

#include <gtest/gtest.h>

#include "tests/support/death_test.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// Sweep of a body whose frame origin moves from `start` to `end` and turns from 0 to `endAngle`.
MotionSweep Moving(Vec2 start, Vec2 end, float endAngle = 0.0f) {
  // localCenter sits at the origin, so the frame origin is the interpolated centre itself; the
  // start angle and carriedValue are 0.
  return {{0.0f, 0.0f}, start, end, 0.0f, endAngle, 0.0f};
}

class SeparationAxisTest : public ::testing::Test {
 protected:
  // Counter-clockwise squares of half width 1.
  const Vec2 square[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  const ConvexProxy proxyA{{}, square, 4, 0.5f};
  const ConvexProxy proxyB{{}, square, 4, 0.5f};

  // Pre-fills axis and localPoint with kSentinel, so a test can tell which fields Setup wrote;
  // Points must leave localPoint untouched.
  SeparationAxis SentinelRecord() const {
    SeparationAxis record{};
    record.localPoint = {kSentinel, kSentinel};
    record.axis = {kSentinel, kSentinel};
    return record;
  }
};

TEST_F(SeparationAxisTest, OnePairMeasuresBetweenThePointsAtAnyTime) {
  // A rests at the origin; B comes from (5, 0) toward (4, 0). A's vertex 1 (1, -1) and B's
  // vertex 0 (-1, -1) lie on one horizontal line, so the distance is B's x - 2.
  const GjkCache cache{0.0f, 1, {1, 0, 0}, {0, 0, 0}};
  const MotionSweep sweepA = Moving({0.0f, 0.0f}, {0.0f, 0.0f});
  const MotionSweep sweepB = Moving({5.0f, 0.0f}, {4.0f, 0.0f});
  struct Case {
    const char* name;
    float t;
    float separation;
  };
  const Case cases[] = {
      {"start", 0.0f, 3.0f},
      {"end", 1.0f, 2.0f},
      {"past the end, extrapolated", 2.0f, 1.0f},
      {"before the start, extrapolated", -1.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeparationAxis record = SentinelRecord();
    EXPECT_EQ(record.Setup(cache, &proxyA, sweepA, &proxyB, sweepB, c.t), c.separation);
    EXPECT_EQ(record.kind, SeparationKind::Points);
    // The two vertices differ only in x, so the normalised axis is (1, 0) at every t.
    EXPECT_EQ(record.axis, (Vec2{1.0f, 0.0f}));
    EXPECT_EQ(record.localPoint, (Vec2{kSentinel, kSentinel}));
  }
}

TEST_F(SeparationAxisTest, CoincidentPointsGiveAZeroAxis) {
  // B's vertex 0 lands on A's vertex 1 at t = 0.
  const GjkCache cache{0.0f, 1, {1, 0, 0}, {0, 0, 0}};
  SeparationAxis record = SentinelRecord();
  // The difference is zero, so Normalize leaves it as it is and returns 0.
  EXPECT_EQ(record.Setup(cache, &proxyA, Moving({0.0f, 0.0f}, {0.0f, 0.0f}), &proxyB,
                         Moving({2.0f, 0.0f}, {3.0f, 1.0f}), 0.0f),
            0.0f);
  EXPECT_EQ(record.axis, (Vec2{0.0f, 0.0f}));
  int32_t indexA = 9;
  int32_t indexB = 9;
  // With a zero axis every vertex ties, so the lowest indices, 0 and 0, win and every dot product
  // is 0.
  EXPECT_EQ(record.FindDeepest(&indexA, &indexB, 0.5f), 0.0f);
  EXPECT_EQ(indexA, 0);
  EXPECT_EQ(indexB, 0);
}

TEST_F(SeparationAxisTest, TwoPairsChooseTheEdgeAndTurnItTowardTheOtherVertex) {
  // A rests at the origin, B at (3, 0.5); neither turns.
  struct Case {
    const char* name;
    GjkCache cache;
    Vec2 centerB;
    SeparationKind kind;
    Vec2 localPoint;
    Vec2 axis;
    float separation;
  };
  // First case traced: B's edge runs from vertex 3 (-1, 1) to vertex 0 (-1, -1), giving normal
  // (-1, 0) and midpoint (-1, 0), which sits at world (2, 0.5). A's vertex 1 at (1, -1) lies 1
  // beyond it. Reversing the edge gives (1, 0) and -1, which Setup flips. The == comparison treats
  // -0 and 0 alike.
  const Case cases[] = {
      {"pairs share A's vertex: edge on B",
       {0.0f, 2, {1, 1, 0}, {3, 0, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnB,
       {-1.0f, 0.0f},
       {-1.0f, -0.0f},
       1.0f},
      {"edge on B, pointing into B: flipped",
       {0.0f, 2, {1, 1, 0}, {0, 3, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnB,
       {-1.0f, 0.0f},
       {-1.0f, -0.0f},
       1.0f},
      {"pairs share B's vertex: edge on A",
       {0.0f, 2, {1, 2, 0}, {0, 0, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {1.0f, -0.0f},
       1.0f},
      {"pairs differ on both sides: edge on A",
       {0.0f, 2, {1, 2, 0}, {0, 3, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {1.0f, -0.0f},
       1.0f},
      {"edge on A, pointing into A: flipped",
       {0.0f, 2, {2, 1, 0}, {0, 0, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {1.0f, -0.0f},
       1.0f},
      {"zero separation leaves the inward normal",
       {0.0f, 2, {2, 1, 0}, {0, 0, 0}},
       {2.0f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {-1.0f, 0.0f},
       0.0f},
      {"a third pair is not read",
       {0.0f, 3, {1, 2, 1}, {0, 0, 0}},
       {3.0f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {1.0f, -0.0f},
       1.0f},
      {"overlap: B's vertex behind A's edge",
       {0.0f, 2, {1, 2, 0}, {0, 0, 0}},
       {1.5f, 0.5f},
       SeparationKind::EdgeOnA,
       {1.0f, 0.0f},
       {-1.0f, 0.0f},
       0.5f},
  };
  // Zero case: B's vertex 0 at (1, -0.5) lies on A's edge line x = 1, so 0 is not below 0 and the
  // inward normal (-1, 0) stays. Overlap case: the vertex sits at x = 0.5, measures -0.5 and is
  // flipped to 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeparationAxis record = SentinelRecord();
    const float separation = record.Setup(c.cache, &proxyA, Moving({0.0f, 0.0f}, {0.0f, 0.0f}),
                                          &proxyB, Moving(c.centerB, c.centerB), 0.0f);
    EXPECT_EQ(separation, c.separation);
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.localPoint, c.localPoint);
    EXPECT_EQ(record.axis, c.axis);
  }
}

// Turning, moving sweeps and a time that is no simple fraction, so that any difference in the
// order of operations between the three routines shows in the last bits.
class TurningPairTest : public SeparationAxisTest {
 protected:
  // carriedValue 42 and -42 let the test confirm that Setup copies every field of the sweeps, even
  // one that no routine reads.
  const MotionSweep sweepA{{0.25f, -0.125f}, {0.1f, 0.2f}, {0.7f, -0.3f}, 0.3f, 1.7f, 42.0f};
  const MotionSweep sweepB{{-0.5f, 0.375f}, {3.3f, 1.1f}, {2.1f, -0.4f}, -0.9f, 0.4f, -42.0f};
  const float setupTime = 0.37f;
};

TEST_F(TurningPairTest, MeasureAgreesWithSetupAndFindDeepest) {
  const GjkCache caches[] = {
      {0.0f, 1, {1, 0, 0}, {3, 0, 0}},  // Points
      {0.0f, 2, {1, 2, 0}, {3, 3, 0}},  // EdgeOnA
      {0.0f, 2, {2, 1, 0}, {0, 3, 0}},  // EdgeOnA, the other way round
      {0.0f, 2, {1, 1, 0}, {3, 0, 0}},  // EdgeOnB
      {0.0f, 2, {1, 1, 0}, {0, 3, 0}},  // EdgeOnB, the other way round
  };
  for (const GjkCache& cache : caches) {
    SCOPED_TRACE(testing::Message()
                 << "cache " << cache.count << " A " << int{cache.indexA[0]} << int{cache.indexA[1]}
                 << " B " << int{cache.indexB[0]} << int{cache.indexB[1]});
    SeparationAxis record{};
    const float separation = record.Setup(cache, &proxyA, sweepA, &proxyB, sweepB, setupTime);
    EXPECT_GE(separation, 0.0f);
    // For every kind, Measure on the first cached pair at the set-up time must return Setup's
    // result exactly.
    EXPECT_EQ(record.Measure(cache.indexA[0], cache.indexB[0], setupTime), separation);
    EXPECT_EQ(record.sweepA.carriedValue, 42.0f);
    EXPECT_EQ(record.sweepB.carriedValue, -42.0f);

    // Times lie before, inside and past the step, since t is never clamped.
    for (const float t : {-0.5f, 0.0f, setupTime, 0.8f, 1.0f, 1.6f}) {
      SCOPED_TRACE(t);
      int32_t indexA = 99;
      int32_t indexB = 99;
      const float deepest = record.FindDeepest(&indexA, &indexB, t);
      // Measure ignores the -1 that marks the edge proxy, so FindDeepest's indices can be passed
      // back unchanged.
      EXPECT_EQ(record.Measure(indexA, indexB, t), deepest);
      switch (record.kind) {
        case SeparationKind::Points:
          EXPECT_GE(indexA, 0);
          EXPECT_GE(indexB, 0);
          break;
        case SeparationKind::EdgeOnA:
          EXPECT_EQ(indexA, -1);
          EXPECT_GE(indexB, 0);
          break;
        case SeparationKind::EdgeOnB:
          EXPECT_GE(indexA, 0);
          EXPECT_EQ(indexB, -1);
          break;
      }
      // The deepest vertices come at least as near as any other pair.
      for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
          // The edge side stays -1 while the vertex side runs over all four vertices; the 1e-5
          // slack allows for rounding between different vertex pairs.
          const int32_t measuredA = indexA == -1 ? -1 : i;
          const int32_t measuredB = indexB == -1 ? -1 : j;
          EXPECT_LE(deepest, record.Measure(measuredA, measuredB, t) + 1e-5f);
        }
      }
    }
  }
}

TEST_F(TurningPairTest, SweepsAreCopiedAtSetup) {
  MotionSweep callerA = sweepA;
  MotionSweep callerB = sweepB;
  SeparationAxis record{};
  record.Setup(GjkCache{0.0f, 2, {1, 2, 0}, {3, 3, 0}}, &proxyA, callerA, &proxyB, callerB,
               setupTime);
  int32_t indexA = 0;
  int32_t indexB = 0;
  const float before = record.FindDeepest(&indexA, &indexB, 0.5f);
  // Changing the caller's sweeps after Setup must not change the result, because the record holds
  // its own copies.
  callerA.endCenter = {100.0f, 100.0f};
  callerB.endAngle = 3.0f;
  EXPECT_EQ(record.FindDeepest(&indexA, &indexB, 0.5f), before);
}

TEST_F(SeparationAxisTest, FindDeepestKeepsTheLowestIndexOnATie) {
  // Axis (1, 0) with both squares upright: A's vertices 1 and 2 tie, so do B's 0 and 3.
  const MotionSweep still = Moving({0.0f, 0.0f}, {0.0f, 0.0f});
  const MotionSweep right = Moving({3.0f, 0.0f}, {3.0f, 0.0f});
  struct Case {
    const char* name;
    GjkCache cache;
    int32_t indexA;
    int32_t indexB;
  };
  // B sits at (3, 0), so every kind measures the gap from x = 1 to x = 2, which is 1. In the
  // edge-on-B case, B's left edge gives normal (-1, 0), so A is searched along (1, 0), where
  // vertices 1 and 2 tie.
  const Case cases[] = {
      {"points", {0.0f, 1, {2, 0, 0}, {3, 0, 0}}, 1, 0},
      {"edge on A", {0.0f, 2, {1, 2, 0}, {3, 3, 0}}, -1, 0},
      {"edge on B", {0.0f, 2, {2, 2, 0}, {3, 0, 0}}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeparationAxis record{};
    record.Setup(c.cache, &proxyA, still, &proxyB, right, 0.0f);
    int32_t indexA = 99;
    int32_t indexB = 99;
    EXPECT_EQ(record.FindDeepest(&indexA, &indexB, 0.0f), 1.0f);
    EXPECT_EQ(indexA, c.indexA);
    EXPECT_EQ(indexB, c.indexB);
  }
}

TEST_F(SeparationAxisTest, KindOutsideTheThreeAnswersNothing) {
  SeparationAxis record{};
  record.Setup(GjkCache{0.0f, 1, {1, 0, 0}, {0, 0, 0}}, &proxyA, Moving({0.0f, 0.0f}, {0.0f, 0.0f}),
               &proxyB, Moving({5.0f, 0.0f}, {4.0f, 0.0f}), 0.0f);
  // 3 and -1 are cast into the enum to reach the default branch of both routines.
  for (const int32_t kind : {3, -1}) {
    SCOPED_TRACE(kind);
    record.kind = static_cast<SeparationKind>(kind);
    int32_t indexA = 99;
    int32_t indexB = 99;
    EXPECT_EQ(record.FindDeepest(&indexA, &indexB, 0.5f), 0.0f);
    EXPECT_EQ(indexA, -1);
    EXPECT_EQ(indexB, -1);
    EXPECT_EQ(record.Measure(1, 0, 0.5f), 0.0f);
  }
}

using SeparationAxisDeathTest = SeparationAxisTest;

TEST_F(SeparationAxisDeathTest, MeasuredIndicesMustBeVerticesOfTheirProxies) {
  SeparationAxis record{};
  record.Setup(GjkCache{0.0f, 2, {1, 2, 0}, {3, 3, 0}}, &proxyA, Moving({0.0f, 0.0f}, {0.0f, 0.0f}),
               &proxyB, Moving({3.0f, 0.0f}, {3.0f, 0.0f}), 0.0f);
  // The record is EdgeOnA, so only indexB is read: 4 is one past the last vertex and -1 is below
  // the first, and each is expected to trip VertexOf's assert. indexA = -1 is ignored.
  PLANAR_EXPECT_DEBUG_DEATH(static_cast<void>(record.Measure(-1, 4, 0.0f)), "");
  PLANAR_EXPECT_DEBUG_DEATH(static_cast<void>(record.Measure(-1, -1, 0.0f)), "");
}

}  // namespace
}  // namespace planar
