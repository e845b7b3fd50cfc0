/*
 * Unit tests for GjkSimplex. Table-driven cases walk SolveSegment and SolveTriangle through each
 * region the solvers choose between, check Metric and SearchDirection (including signed zeros),
 * and exercise the cache round trip on a fixture with a one-vertex proxy A and a four-vertex proxy
 * B. Tagged vertices give every field a distinct value, so ExpectSameRecord can tell which input
 * record landed in which slot after a reduction. Some cases compare exact float bits, so the
 * solver's operation order is part of what is checked.
 */
#include "planar/collision/distance/gjk_simplex.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/values.h"

namespace planar {
namespace {

// A vertex whose fields all differ, tagged by `tag` in its indices, with pointA and pointB chosen
// so that pointB - pointA = w.
GjkVertex Tagged(int32_t tag, Vec2 w) {
  // Example: tag 2 gives pointA = (20,-20) and indices 2 and 102. The weight starts at kSentinel,
  // so a weight the solve leaves unwritten is compared as kSentinel against the expected value.
  const Vec2 pointA{static_cast<float>(10 * tag), static_cast<float>(-10 * tag)};
  return {pointA, pointA + w, w, kSentinel, tag, 100 + tag};
}

// Every field is compared exactly. The weight is passed on its own because the expected record
// still carries its pre-solve weight.
void ExpectSameRecord(const GjkVertex& actual, const GjkVertex& expected, float weight) {
  EXPECT_EQ(actual.pointA, expected.pointA);
  EXPECT_EQ(actual.pointB, expected.pointB);
  EXPECT_EQ(actual.w, expected.w);
  EXPECT_EQ(actual.weight, weight);
  EXPECT_EQ(actual.indexA, expected.indexA);
  EXPECT_EQ(actual.indexB, expected.indexB);
}

// One surviving slot of a solve: which input vertex (1-based) it holds and with what weight.
struct Slot {
  // 1-based index into the test's input array, as used by input[vertex - 1].
  int32_t vertex;
  float weight;
};

TEST(GjkSimplexTest, SolveSegment) {
  struct Case {
    const char* name;
    Vec2 w1;
    Vec2 w2;
    int32_t count;
    Slot slots[2];
  };
  // Example: for "origin level with vertex 1", w1 = (0,1) and e12 = (1,0), so b12 = -(0 * 1 + 1 *
  // 0) = 0. The zero selects vertex 1.
  const Case cases[] = {
      {"origin beyond vertex 1", {1.0f, 1.0f}, {2.0f, 1.0f}, 1, {{1, 1.0f}}},
      {"origin beyond vertex 2", {2.0f, 1.0f}, {1.0f, 1.0f}, 1, {{2, 1.0f}}},
      {"origin between", {-1.0f, 1.0f}, {3.0f, 1.0f}, 2, {{1, 0.75f}, {2, 0.25f}}},
      {"origin level with vertex 1 (b12 = 0)", {0.0f, 1.0f}, {1.0f, 1.0f}, 1, {{1, 1.0f}}},
      {"origin level with vertex 2 (a12 = 0)", {-1.0f, 1.0f}, {0.0f, 1.0f}, 1, {{2, 1.0f}}},
      {"coincident vertices keep vertex 1", {1.0f, -2.0f}, {1.0f, -2.0f}, 1, {{1, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GjkVertex input[2] = {Tagged(1, c.w1), Tagged(2, c.w2)};
    // Count 2 leaves the third slot outside the simplex.
    GjkSimplex simplex{{input[0], input[1], Tagged(3, {0.0f, 0.0f})}, 2};
    simplex.SolveSegment();
    ASSERT_EQ(simplex.count, c.count);
    for (int32_t i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      ExpectSameRecord(simplex.v[i], input[c.slots[i].vertex - 1], c.slots[i].weight);
    }
  }
}

TEST(GjkSimplexTest, SolveTriangleRegions) {
  struct Case {
    const char* name;
    Vec2 w[3];
    int32_t count;
    Slot slots[3];
  };
  // Used by the edge 2-3 case: a23 = 6 and b23 = 3 over a sum of 9 give weights 6/9 for vertex 2
  // and 3/9 for vertex 3.
  const float ninth = 1.0f / 9.0f;
  // Example: in the zero-test case, e12 = (1,0) and e13 = (2,0) against w1 = (0,1) make b12 = b13
  // = 0. Vertex 1 wins before any edge test is reached.
  const Case cases[] = {
      {"vertex 1", {{1.0f, 1.0f}, {2.0f, 1.0f}, {1.0f, 2.0f}}, 1, {{1, 1.0f}}},
      {"vertex 1 on zero tests (b12 = b13 = 0) before any edge",
       {{0.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}},
       1,
       {{1, 1.0f}}},
      {"vertex 1 at the origin", {{0.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 2.0f}}, 1, {{1, 1.0f}}},
      {"edge 1-2", {{-1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 2.0f}}, 2, {{1, 0.5f}, {2, 0.5f}}},
      {"origin on edge 1-2 (t3 = 0) gives the edge, not the interior",
       {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}},
       2,
       {{1, 0.5f}, {2, 0.5f}}},
      {"edge 1-3", {{-1.0f, 1.0f}, {0.0f, 3.0f}, {1.0f, 1.0f}}, 2, {{1, 0.5f}, {3, 0.5f}}},
      {"vertex 2", {{-1.0f, 2.0f}, {0.0f, 1.0f}, {1.0f, 2.0f}}, 1, {{2, 1.0f}}},
      {"vertex 3", {{-1.0f, 2.0f}, {1.0f, 2.0f}, {0.0f, 1.0f}}, 1, {{3, 1.0f}}},
      {"edge 2-3 keeps (vertex 3, vertex 2)",
       {{0.0f, 3.0f}, {-1.0f, 1.0f}, {2.0f, 1.0f}},
       2,
       {{3, 3.0f * ninth}, {2, 6.0f * ninth}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GjkVertex input[3] = {Tagged(1, c.w[0]), Tagged(2, c.w[1]), Tagged(3, c.w[2])};
    GjkSimplex simplex{{input[0], input[1], input[2]}, 3};
    simplex.SolveTriangle();
    ASSERT_EQ(simplex.count, c.count);
    for (int32_t i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      ExpectSameRecord(simplex.v[i], input[c.slots[i].vertex - 1], c.slots[i].weight);
    }
  }
}

TEST(GjkSimplexTest, SolveTriangleInteriorInEitherOrientation) {
  // The same three points in both vertex orders. This checks that the n factor in SolveTriangle
  // keeps every weight positive in either orientation.
  const Vec2 counterClockwise[3] = {{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 2.0f}};
  const Vec2 clockwise[3] = {{-1.0f, -1.0f}, {-1.0f, 2.0f}, {3.0f, -1.0f}};
  for (const Vec2* w : {counterClockwise, clockwise}) {
    SCOPED_TRACE(w == clockwise ? "clockwise" : "counter-clockwise");
    GjkSimplex simplex{{Tagged(1, w[0]), Tagged(2, w[1]), Tagged(3, w[2])}, 3};
    simplex.SolveTriangle();
    ASSERT_EQ(simplex.count, 3);
    float sum = 0.0f;
    Vec2 nearest{0.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
      // An interior result must keep the input slot order: slot i holds vertex i + 1.
      EXPECT_EQ(simplex.v[i].indexA, i + 1);
      EXPECT_GT(simplex.v[i].weight, 0.0f);
      sum += simplex.v[i].weight;
      nearest += simplex.v[i].weight * simplex.v[i].w;
    }
    // The weighted sum of w is the point nearest the origin. With the origin inside the triangle
    // it must come out as zero.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR(nearest.x, 0.0f, 1e-6f);
    EXPECT_NEAR(nearest.y, 0.0f, 1e-6f);
  }
}

// Inputs where the rounding shows: dividing each weight by the sum, grouping the triangle's sum
// as t1 + (t2 + t3), or adding the witness terms in another order each change the last bits.
TEST(GjkSimplexTest, WeightsAreProductsWithOneReciprocalAndWitnessesSumInSlotOrder) {
  {
    SCOPED_TRACE("segment");
    // Here e12 = (3, 1.75), a12 = 5.75 and b12 = 6.3125. Each expected weight is the product with
    // the rounded reciprocal of 12.0625, not a quotient.
    GjkSimplex simplex{{Tagged(1, {-2.25f, 0.25f}), Tagged(2, {0.75f, 2.0f}), Tagged(3, {})}, 2};
    simplex.SolveSegment();
    ASSERT_EQ(simplex.count, 2);
    EXPECT_EQ(simplex.v[0].weight, 0x1.e81fd4p-2f);
    EXPECT_EQ(simplex.v[1].weight, 0x1.0bf014p-1f);
  }
  {
    SCOPED_TRACE("interior");
    GjkSimplex simplex{
        {Tagged(1, {-1.8f, -0.8f}), Tagged(2, {-1.1f, 1.3f}), Tagged(3, {1.9f, -0.7f})}, 3};
    // Replacing pointA gives the witness sum coordinates whose rounding depends on the order of
    // addition.
    simplex.v[0].pointA = {-1.1f, -2.0f};
    simplex.v[1].pointA = {0.8f, -0.1f};
    simplex.v[2].pointA = {0.6f, -1.9f};
    simplex.SolveTriangle();
    ASSERT_EQ(simplex.count, 3);
    EXPECT_EQ(simplex.v[0].weight, 0x1.c427ep-3f);
    EXPECT_EQ(simplex.v[1].weight, 0x1.71b43p-2f);
    EXPECT_EQ(simplex.v[2].weight, 0x1.ac37dap-2f);
    Vec2 pointA{kSentinel, kSentinel};
    Vec2 pointB{kSentinel, kSentinel};
    simplex.WitnessPoints(&pointA, &pointB);
    EXPECT_EQ(pointA, (Vec2{0x1.300222p-2f, -0x1.45af68p+0f}));
    EXPECT_EQ(pointB, pointA);
  }
}

TEST(GjkSimplexTest, WitnessPoints) {
  // Worked sums: with two vertices, 0.25 * (1,2) + 0.75 * (3,4) = (2.5, 3.5). The third vertex
  // adds 0.5 * (-4,8), giving (0.5, 7.5).
  GjkSimplex simplex{{{{1.0f, 2.0f}, {5.0f, 6.0f}, {4.0f, 4.0f}, 0.25f, 0, 0},
                      {{3.0f, 4.0f}, {7.0f, 8.0f}, {4.0f, 4.0f}, 0.75f, 1, 1},
                      {{-4.0f, 8.0f}, {9.0f, 9.0f}, {13.0f, 1.0f}, 0.5f, 2, 2}},
                     1};
  struct Case {
    const char* name;
    int32_t count;
    Vec2 pointA;
    Vec2 pointB;
  };
  const Case cases[] = {
      {"one vertex", 1, {1.0f, 2.0f}, {5.0f, 6.0f}},
      {"two vertices", 2, {2.5f, 3.5f}, {6.5f, 7.5f}},
      // Weights 0.25, 0.75, 0.5 need not sum to 1 here: the formula alone is checked. Both
      // outputs come from the pointA fields.
      {"three vertices", 3, {0.5f, 7.5f}, {0.5f, 7.5f}},
      {"count 0 writes nothing", 0, {kSentinel, kSentinel}, {kSentinel, kSentinel}},
      {"count 4 writes nothing", 4, {kSentinel, kSentinel}, {kSentinel, kSentinel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One simplex serves every case; only count changes, since WitnessPoints only reads the
    // vertices.
    simplex.count = c.count;
    Vec2 pointA{kSentinel, kSentinel};
    Vec2 pointB{kSentinel, kSentinel};
    simplex.WitnessPoints(&pointA, &pointB);
    EXPECT_EQ(pointA, c.pointA);
    EXPECT_EQ(pointB, c.pointB);
  }
}

TEST(GjkSimplexTest, MetricAndSearchDirection) {
  struct Case {
    const char* name;
    int32_t count;
    Vec2 w[3];
    float metric;
    Vec2 direction;
  };
  // In the right-side case, e12 = (0,4) and -w1 = (1,1) give side = -4. RightPerpendicular of
  // (0,4) is (4, -0).
  const Case cases[] = {
      {"one vertex", 1, {{3.0f, -4.0f}}, 0.0f, {-3.0f, 4.0f}},
      {"two vertices, origin on the left", 2, {{1.0f, -1.0f}, {1.0f, 2.0f}}, 3.0f, {-3.0f, 0.0f}},
      {"two vertices, origin on the right",
       2,
       {{-1.0f, -1.0f}, {-1.0f, 3.0f}},
       4.0f,
       {4.0f, -0.0f}},
      {"two vertices, origin on the line takes the clockwise side",
       2,
       {{0.0f, 1.0f}, {0.0f, 2.0f}},
       1.0f,
       {1.0f, -0.0f}},
      {"counter-clockwise triangle",
       3,
       {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 3.0f}},
       6.0f,
       {0.0f, 0.0f}},
      {"clockwise triangle", 3, {{0.0f, 0.0f}, {0.0f, 3.0f}, {2.0f, 0.0f}}, -6.0f, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GjkSimplex simplex{{Tagged(1, c.w[0]), Tagged(2, c.w[1]), Tagged(3, c.w[2])}, c.count};
    EXPECT_EQ(simplex.Metric(), c.metric);
    // SearchDirection is checked only for counts below 3.
    if (c.count < 3) {
      const Vec2 direction = simplex.SearchDirection();
      EXPECT_EQ(direction, c.direction);
      // EXPECT_EQ treats 0 and -0 as equal, so the sign bit of the negated zero is checked
      // separately.
      EXPECT_EQ(std::signbit(direction.y), std::signbit(c.direction.y));
    }
  }
}

// Proxy A: one vertex at the origin. Proxy B: three vertices, so w_i = vB[i] under identity.
class CacheTest : public ::testing::Test {
 protected:
  const Vec2 verticesA[1] = {{0.0f, 0.0f}};
  // Vertex 3 repeats vertex 0, so the pair indices 0 and 3 give a zero-length edge.
  const Vec2 verticesB[4] = {{1.0f, 0.0f}, {1.0f, 4.0f}, {-1.0f, 1.0f}, {1.0f, 0.0f}};
  ConvexProxy proxyA{{}, verticesA, 1};
  ConvexProxy proxyB{{}, verticesB, 4};
  const Transform identity{{0.0f, 0.0f}, {0.0f, 1.0f}};

  GjkSimplex Load(const GjkCache& cache) {
    GjkSimplex simplex{};
    simplex.LoadCache(cache, proxyA, identity, proxyB, identity);
    return simplex;
  }
};

TEST_F(CacheTest, EmptyCacheStartsFromVertexZeroOfBoth) {
  // Count 0 must make LoadCache ignore the metric and index fields, which are filled with other
  // values.
  const GjkSimplex simplex = Load(GjkCache{5.0f, 0, {2, 2, 2}, {2, 2, 2}});
  ASSERT_EQ(simplex.count, 1);
  ExpectSameRecord(simplex.v[0], {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, 0.0f, 0, 0}, 1.0f);
}

TEST_F(CacheTest, StoredPairsArePlacedByTheTransforms) {
  GjkCache cache{4.0f, 2, {0, 0, 0}, {0, 1, 0}};
  GjkSimplex simplex{};
  const Transform moved{{2.0f, 3.0f}, {0.0f, 1.0f}};
  // A moved by (2,3) puts pointA at (2,3), so for B's vertex 0 w = (1,0) - (2,3) = (-1,-3).
  simplex.LoadCache(cache, proxyA, moved, proxyB, identity);
  ASSERT_EQ(simplex.count, 2);
  ExpectSameRecord(simplex.v[0], {{2.0f, 3.0f}, {1.0f, 0.0f}, {-1.0f, -3.0f}, 0.0f, 0, 0}, 0.0f);
  ExpectSameRecord(simplex.v[1], {{2.0f, 3.0f}, {1.0f, 4.0f}, {-1.0f, 1.0f}, 0.0f, 0, 1}, 0.0f);
}

TEST_F(CacheTest, LoadKeepsOrDiscardsByTheMetric) {
  // Loaded edge (1, 0)-(1, 4) has length 4; the triangle (1, 0), (1, 4), (-1, 1) has twice its
  // signed area 8 (counter-clockwise) and its mirror -8.
  struct Case {
    const char* name;
    GjkCache cache;
    bool kept;
  };
  // The loaded edge has length 4. A stored 2 keeps it because 4 > 2 * 2 is false; a stored 1.99
  // drops it because 4 > 3.98. A clockwise triangle gives -8, and -8 < 0.5 * 8 = 4, so it is
  // dropped against either stored sign.
  const Case cases[] = {
      {"single pair, any metric", {-123.0f, 1, {0, 0, 0}, {1, 0, 0}}, true},
      {"edge at exactly twice the stored metric", {2.0f, 2, {0, 0, 0}, {0, 1, 0}}, true},
      {"edge at exactly half the stored metric", {8.0f, 2, {0, 0, 0}, {0, 1, 0}}, true},
      {"edge above twice", {1.99f, 2, {0, 0, 0}, {0, 1, 0}}, false},
      {"edge below half", {8.01f, 2, {0, 0, 0}, {0, 1, 0}}, false},
      {"collapsed edge below kEpsilon", {0.0f, 2, {0, 0, 0}, {0, 3, 0}}, false},
      {"counter-clockwise triangle", {8.0f, 3, {0, 0, 0}, {0, 1, 2}}, true},
      {"clockwise triangle with its own metric", {-8.0f, 3, {0, 0, 0}, {0, 2, 1}}, false},
      {"clockwise triangle with the positive metric", {8.0f, 3, {0, 0, 0}, {0, 2, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GjkSimplex simplex = Load(c.cache);
    if (c.kept) {
      ASSERT_EQ(simplex.count, c.cache.count);
      for (int32_t i = 0; i < simplex.count; ++i) {
        EXPECT_EQ(simplex.v[i].indexB, c.cache.indexB[i]);
        EXPECT_EQ(simplex.v[i].weight, 0.0f);
      }
    } else {
      ASSERT_EQ(simplex.count, 1);
      EXPECT_EQ(simplex.v[0].indexA, 0);
      EXPECT_EQ(simplex.v[0].indexB, 0);
      EXPECT_EQ(simplex.v[0].weight, 1.0f);
    }
  }
}

TEST_F(CacheTest, StoreWritesTheLowBytesAndKeepsLaterPairs) {
  GjkSimplex simplex = Load(GjkCache{4.0f, 2, {0, 0, 0}, {0, 1, 0}});
  simplex.v[1].indexA = 258;  // only the low 8 bits are stored
  // Count 3 and indices of 9 make visible which cache bytes StoreCache leaves untouched.
  GjkCache cache{kSentinel, 3, {9, 9, 9}, {9, 9, 9}};
  simplex.StoreCache(&cache);
  EXPECT_EQ(cache.metric, 4.0f);
  EXPECT_EQ(cache.count, 2);
  EXPECT_EQ(cache.indexA[0], 0);
  EXPECT_EQ(cache.indexA[1], 2);
  // The third pair lies beyond the new count of 2, so it keeps its old 9.
  EXPECT_EQ(cache.indexA[2], 9);
  EXPECT_EQ(cache.indexB[0], 0);
  EXPECT_EQ(cache.indexB[1], 1);
  EXPECT_EQ(cache.indexB[2], 9);
}

}  // namespace
}  // namespace planar
