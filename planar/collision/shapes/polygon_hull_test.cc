/*
 * Tests of PolygonShape::SetConvexHull. Most cases start from MarkedPolygon, whose vertex and
 * normal entries and radius hold values no set-up routine writes. After the call they check the
 * count, the vertices in walk order, the normals and the centroid, and then that every entry past
 * the new count still holds its marker. The inputs cover too few points, welding at the exact
 * tolerance, the eight-point cap, the polygon's own vertices as input, a walk that never closes,
 * non-finite coordinates, and seeded random clouds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "planar/collision/shapes/polygon_shape.h"
#include "tests/support/values.h"
#include "tests/support/vec2_expectations.h"

namespace planar {
namespace {

// ASSERT_EQ returns from this helper on a count mismatch, so the loop never indexes `expected`
// past its size.
void ExpectVertices(const PolygonShape& polygon, const std::vector<Vec2>& expected) {
  ASSERT_EQ(polygon.count, static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < polygon.count; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(polygon.vertices[i], expected[static_cast<size_t>(i)]);
  }
}

// The fallback SetBox(1, 1) lists its corners from (-1, -1), which is not the hull's largest-x
// start, so this order tells the fallback apart from a hull of the same square.
void ExpectUnitBox(const PolygonShape& polygon) {
  ExpectVertices(polygon, {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}});
  ExpectVec2Eq(polygon.normals[0], {0.0f, -1.0f});
  ExpectVec2Eq(polygon.normals[1], {1.0f, 0.0f});
  ExpectVec2Eq(polygon.normals[2], {0.0f, 1.0f});
  ExpectVec2Eq(polygon.normals[3], {-1.0f, 0.0f});
  ExpectVec2Eq(polygon.centroid, {0.0f, 0.0f});
}

// A polygon whose eight entries of both arrays hold values no set-up routine writes.
PolygonShape MarkedPolygon() {
  // The radius is a marker too: every path of SetConvexHull is expected to leave it as it was.
  PolygonShape polygon;
  for (int32_t i = 0; i < kMaxPolygonVertices; ++i) {
    polygon.vertices[i] = {50.0f + static_cast<float>(i), 60.0f};
    polygon.normals[i] = {70.0f, 80.0f + static_cast<float>(i)};
  }
  polygon.count = kMaxPolygonVertices;
  polygon.radius = 0.625f;
  return polygon;
}

// Entries from `first` up must be untouched, which shows that nothing past the new count was
// written. For the unit box, `first` is 4.
void ExpectMarkersFrom(const PolygonShape& polygon, int32_t first) {
  for (int32_t i = first; i < kMaxPolygonVertices; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(polygon.vertices[i], {50.0f + static_cast<float>(i), 60.0f});
    ExpectVec2Eq(polygon.normals[i], {70.0f, 80.0f + static_cast<float>(i)});
  }
}

// Listed counter-clockwise from (-1, -1). The hull reorders them to start at (1, -1), the lowest
// of the two points with x = 1.
const std::vector<Vec2> kSquareCorners = {
    {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
// The square's hull: from the largest x (lowest of those) counter-clockwise.
const std::vector<Vec2> kSquareHull = {{1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};

TEST(PolygonHullTest, TooFewPointsGiveTheUnitBox) {
  const Vec2 points[] = {{5.0f, 5.0f}, {6.0f, 5.0f}, {5.0f, 6.0f}};
  // Negative and zero counts take the `pointCount < 3` exit, so `points` is never read.
  for (int32_t pointCount : {-5, 0, 1, 2}) {
    SCOPED_TRACE(pointCount);
    PolygonShape polygon = MarkedPolygon();
    polygon.SetConvexHull(points, pointCount);
    ExpectUnitBox(polygon);
    EXPECT_EQ(polygon.radius, 0.625f);
    ExpectMarkersFrom(polygon, 4);
  }
}

TEST(PolygonHullTest, WrapsPointsCounterClockwiseFromTheLargestX) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<Vec2> hull;
  };
  // In "two points share the largest x", the start is (2, -1), the smaller y. In the collinear
  // rows the walk goes from the largest-x end to the farthest point in line, which replaces nearer
  // in-line candidates, and then back, leaving a count of 2. Exact duplicates are at squared
  // distance 0 and are welded.
  const Case cases[] = {
      {"square corners", kSquareCorners, kSquareHull},
      {"with a point inside an edge",
       {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}},
       kSquareHull},
      {"with an interior point",
       {{0.0f, 0.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}},
       kSquareHull},
      {"corners in clockwise order",
       {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}},
       kSquareHull},
      {"two points share the largest x",
       {{-1.0f, 0.0f}, {2.0f, 3.0f}, {2.0f, -1.0f}},
       {{2.0f, -1.0f}, {2.0f, 3.0f}, {-1.0f, 0.0f}}},
      {"exact duplicates",
       {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}},
       {{2.0f, 0.0f}, {0.0f, 2.0f}, {0.0f, 0.0f}}},
      {"collinear points",
       {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}},
       {{2.0f, 0.0f}, {0.0f, 0.0f}}},
      {"collinear, unordered, on a slope",
       {{1.0f, 1.0f}, {-2.0f, -2.0f}, {3.0f, 3.0f}, {0.0f, 0.0f}},
       {{3.0f, 3.0f}, {-2.0f, -2.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonShape polygon = MarkedPolygon();
    polygon.SetConvexHull(c.points.data(), static_cast<int32_t>(c.points.size()));
    ExpectVertices(polygon, c.hull);
    // The collinear rows give count 2, so markers are checked from index 2.
    ExpectMarkersFrom(polygon, polygon.count);
    EXPECT_EQ(polygon.radius, 0.625f);
    EXPECT_EQ(polygon.type, ShapeType::Polygon);
  }
}

// Each normal is the right perpendicular of its edge. For example, edge (1, -1) to (1, 1) is (0,
// 2), whose normalized right perpendicular is (1, 0), pointing outward for counter-clockwise
// order.
TEST(PolygonHullTest, SquareGetsUnitNormalsAndItsCentroid) {
  PolygonShape polygon;
  polygon.SetConvexHull(kSquareCorners.data(), 4);
  ExpectVec2Eq(polygon.normals[0], {1.0f, 0.0f});
  ExpectVec2Eq(polygon.normals[1], {0.0f, 1.0f});
  ExpectVec2Eq(polygon.normals[2], {-1.0f, 0.0f});
  ExpectVec2Eq(polygon.normals[3], {0.0f, -1.0f});
  ExpectVec2Eq(polygon.centroid, {0.0f, 0.0f});
}

// The edge from (2, 0) to (0, 0) is (-2, 0), giving normal (0, 1), and the edge back gives (0,
// -1). The area is zero, so ComputePolygonCentroid returns the vertex average (1, 0).
TEST(PolygonHullTest, CollinearPointsGiveATwoVertexPolygonWithItsMidpoint) {
  const Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
  PolygonShape polygon;
  polygon.SetConvexHull(points, 3);
  ASSERT_EQ(polygon.count, 2);
  ExpectVec2Eq(polygon.normals[0], {0.0f, 1.0f});
  ExpectVec2Eq(polygon.normals[1], {0.0f, -1.0f});
  ExpectVec2Eq(polygon.centroid, {1.0f, 0.0f});
}

// SetConvexHull clamps the count to kMaxPolygonVertices before reading. A ninth point far outside
// therefore changes nothing, and a count of 1 << 30 reads only the eight entries.
TEST(PolygonHullTest, ReadsAtMostEightPoints) {
  const std::vector<Vec2> octagon = {{2.0f, 0.0f},  {1.5f, 1.5f},   {0.0f, 2.0f},  {-1.5f, 1.5f},
                                     {-2.0f, 0.0f}, {-1.5f, -1.5f}, {0.0f, -2.0f}, {1.5f, -1.5f}};
  PolygonShape eight;
  eight.SetConvexHull(octagon.data(), 8);
  ASSERT_EQ(eight.count, kMaxPolygonVertices);

  std::vector<Vec2> nine = octagon;
  nine.push_back({100.0f, 100.0f});
  PolygonShape ninth;
  ninth.SetConvexHull(nine.data(), 9);
  ASSERT_EQ(ninth.count, eight.count);
  for (int32_t i = 0; i < eight.count; ++i) {
    SCOPED_TRACE(i);
    ExpectVec2Eq(ninth.vertices[i], eight.vertices[i]);
    ExpectVec2Eq(ninth.normals[i], eight.normals[i]);
  }
  ExpectVec2Eq(ninth.centroid, eight.centroid);

  // A count far beyond the array: only eight entries are read (the sanitizer run checks it).
  PolygonShape large;
  large.SetConvexHull(octagon.data(), 1 << 30);
  EXPECT_EQ(large.count, kMaxPolygonVertices);
}

TEST(PolygonHullTest, WeldsStrictlyBelowTheToleranceInInputOrder) {
  const float tolerance = std::sqrt(kWeldToleranceSq);
  // The exact square is required so that a point `tolerance` away has a squared distance equal to
  // kWeldToleranceSq, which the strict `<` keeps.
  ASSERT_EQ(tolerance * tolerance, kWeldToleranceSq);
  const float justBelow = std::nextafter(tolerance, 0.0f);
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<Vec2> hull;
  };
  // When two points weld, the later one in input order is dropped. In the first row (0, 0)
  // survives welding but lies in line between (-tolerance, 0) and (1, 0), so the walk skips it.
  const Case cases[] = {
      {"exactly at the tolerance: both kept",
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {-tolerance, 0.0f}},
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {-tolerance, 0.0f}}},
      {"just below: the later point is dropped",
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {-justBelow, 0.0f}},
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}}},
      {"just below, the outer point first: it is kept",
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {-justBelow, 0.0f}, {0.0f, 0.0f}},
       {{1.0f, 0.0f}, {0.0f, 1.0f}, {-justBelow, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonShape polygon;
    polygon.SetConvexHull(c.points.data(), static_cast<int32_t>(c.points.size()));
    ExpectVertices(polygon, c.hull);
  }
}

TEST(PolygonHullTest, TooFewPointsAfterWeldingGiveTheUnitBox) {
  // Each coordinate differs by half the tolerance, so the squared distance is half of
  // kWeldToleranceSq. The third point welds into the first, leaving 2 points.
  const float nearby = 0.5f * std::sqrt(kWeldToleranceSq);
  const Vec2 points[] = {{3.0f, 4.0f}, {7.0f, 4.0f}, {3.0f + nearby, 4.0f - nearby}};
  PolygonShape polygon = MarkedPolygon();
  polygon.SetConvexHull(points, 3);
  ExpectUnitBox(polygon);
  ExpectMarkersFrom(polygon, 4);
}

TEST(PolygonHullTest, KeepsEntriesPastTheNewCount) {
  PolygonShape polygon = MarkedPolygon();
  polygon.SetConvexHull(kSquareCorners.data(), 4);
  ExpectVertices(polygon, kSquareHull);
  ExpectMarkersFrom(polygon, 4);
}

TEST(PolygonHullTest, AcceptsItsOwnVerticesAsInput) {
  PolygonShape polygon;
  polygon.SetConvexHull(kSquareCorners.data(), 4);
  // The input aliases the output. WeldPoints copies into a local array, and `vertices` is written
  // only after the walk closes.
  polygon.SetConvexHull(polygon.vertices, polygon.count);
  ExpectVertices(polygon, kSquareHull);
}

// Three nearly collinear points on which the rounding of the orientation tests makes the walk
// cycle between the two points other than the start; found by a seeded search.
TEST(PolygonHullTest, WalkThatDoesNotCloseGivesTheUnitBox) {
  // The walk never returns to the start, so the kMaxPolygonVertices guard ends it and the fallback
  // box follows.
  const Vec2 points[] = {{0x1.df4b28p+1f, -0x1.af7062p+2f},
                         {0x1.a04b6cp-1f, -0x1.dbe7d6p+2f},
                         {0x1.3b0078p+1f, -0x1.c2e8aep+2f}};
  PolygonShape polygon = MarkedPolygon();
  polygon.SetConvexHull(points, 3);
  ExpectUnitBox(polygon);
  ExpectMarkersFrom(polygon, 4);
}

// Non-finite input must neither hang nor read out of bounds; the result is still a valid record.
TEST(PolygonHullTest, NonFiniteInputStillGivesAValidCount) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
  };
  // Differences of opposite ±3e38 coordinates overflow to infinity, so the orientation products
  // become infinite or NaN.
  const float huge = 3e38f;
  const Case cases[] = {
      {"NaN first", {{kNaN, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, -1.0f}}},
      {"NaN later", {{1.0f, 0.0f}, {0.0f, 1.0f}, {kNaN, kNaN}, {-1.0f, -1.0f}, {0.5f, -2.0f}}},
      {"all NaN", {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}},
      {"infinite", {{kInfinity, 0.0f}, {-kInfinity, 1.0f}, {0.0f, kInfinity}, {1.0f, 1.0f}}},
      {"huge", {{huge, -huge}, {-huge, huge}, {huge, huge}, {-huge, -huge}, {0.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonShape polygon = MarkedPolygon();
    polygon.SetConvexHull(c.points.data(), static_cast<int32_t>(c.points.size()));
    // Only bounds are checked: NaN fails every comparison, so which points the walk keeps is not
    // pinned down.
    EXPECT_GE(polygon.count, 2);
    EXPECT_LE(polygon.count, kMaxPolygonVertices);
    ExpectMarkersFrom(polygon, polygon.count);
  }
}

// Seeded random clouds: every input point lies inside or on the hull (in double precision, up to
// a tolerance), every vertex is an input point, and the vertices turn counter-clockwise.
TEST(PolygonHullTest, RandomCloudsAreEnclosedCounterClockwise) {
  // A fixed seed keeps the clouds, and any failure, reproducible.
  std::mt19937 random(20240611u);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  // At most kMaxPolygonVertices points, so no input is cut by the clamp.
  std::uniform_int_distribution<int32_t> size(3, kMaxPolygonVertices);
  for (int32_t trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Vec2> points(static_cast<size_t>(size(random)));
    for (Vec2& p : points) {
      p = {coordinate(random), coordinate(random)};
    }
    PolygonShape polygon;
    polygon.SetConvexHull(points.data(), static_cast<int32_t>(points.size()));
    ASSERT_GE(polygon.count, 3);
    for (int32_t i = 0; i < polygon.count; ++i) {
      const Vec2 a = polygon.vertices[i];
      const Vec2 b = polygon.vertices[(i + 1) % polygon.count];
      bool isInputPoint = false;
      for (const Vec2& p : points) {
        isInputPoint = isInputPoint || (p.x == a.x && p.y == a.y);
        // This is the cross product of edge a→b with a→p, formed in double. A value not below
        // -1e-4 puts p left of or on the edge, which for every edge of a counter-clockwise hull
        // means inside or on it.
        const double turn =
            (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
        EXPECT_GE(turn, -1e-4);
      }
      EXPECT_TRUE(isInputPoint);
      const Vec2 n = polygon.normals[i];
      // Each stored normal is expected to have unit length, within float rounding.
      EXPECT_NEAR(n.x * n.x + n.y * n.y, 1.0f, 1e-6f);
    }
  }
}

}  // namespace
}  // namespace planar
