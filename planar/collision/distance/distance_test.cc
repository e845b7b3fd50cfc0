/*
 * Checks ComputeDistance against exact expectations: hand-worked circle and shape cases, cache
 * warm starts on a pair of boxes, the process-wide statistics counters, and thousands of random
 * polygon pairs compared with a double-precision reference. The reference places each proxy in
 * double, builds its convex hull by the monotone-chain method, and measures hull to hull by edge
 * crossings and point-to-hull distances. Statistics tests read the global counters before and
 * after a call, because other tests in the same process also add to them. Death tests cover
 * unbound proxies and caches that do not fit their proxies.
 */
#include "planar/collision/distance/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/common/settings.h"
#include "tests/support/death_test.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// The leading member is left value-initialized. The vertex pointer refers to the caller's array,
// so the array must stay alive while the proxy is used.
ConvexProxy ProxyOf(const Vec2* vertices, int32_t count, float radius = 0.0f) {
  return {{}, vertices, count, radius};
}

// ---- Double-precision reference: distance between the convex hulls of two placed vertex sets.

struct Point {
  double x;
  double y;
};

Point Sub(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
// Positive when b turns counter-clockwise from a, negative when clockwise, and zero when the two
// are parallel.
double CrossD(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}
double DotD(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}

// The proxy's vertices placed by `transform`, in double, as a counter-clockwise convex hull.
std::vector<Point> WorldHull(const ConvexProxy& proxy, const Transform& transform) {
  // Applies the rotation as x' = c*x - s*y, y' = s*x + c*y and then adds the position, all in
  // double, so the reference does not share the float rounding of Transform::Apply.
  const double c = transform.rotation.cosine;
  const double s = transform.rotation.sine;
  std::vector<Point> points;
  for (int32_t i = 0; i < proxy.count; ++i) {
    const Vec2 v = proxy.vertices[i];
    points.push_back(
        {c * v.x - s * v.y + transform.position.x, s * v.x + c * v.y + transform.position.y});
  }
  // Lexicographic order by x and then y, which the monotone chain below requires.
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Exact duplicates are removed, so a random polygon with two equal angles still gives a proper
  // hull.
  points.erase(std::unique(points.begin(), points.end(),
                           [](Point a, Point b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  // One point or two distinct points are returned as they are. The distance helpers then treat
  // them as a degenerate segment, because Inside rejects them.
  if (points.size() < 3) {
    return points;
  }
  // Each point is pushed at most once on the lower pass and once on the upper pass, so 2n slots
  // are enough.
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // Pops while the last turn is not strictly left (cross <= 0), so collinear points drop out.
    // For (0,0), (1,0), (2,0), the middle point is popped and the hull becomes the segment
    // (0,0)-(2,0).
    while (k >= 2 && CrossD(Sub(hull[k - 1], hull[k - 2]), Sub(points[i], hull[k - 2])) <= 0) {
      --k;
    }
    hull[k++] = points[i];
  }
  // Walks back from the second-to-last point. `lower` keeps the upper pass from popping points of
  // the finished lower hull.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && CrossD(Sub(hull[k - 1], hull[k - 2]), Sub(points[i], hull[k - 2])) <= 0) {
      --k;
    }
    hull[k++] = points[i];
  }
  // The upper pass ends by pushing the first point again, so that closing duplicate is dropped.
  hull.resize(k - 1);
  return hull;
}

// Projects p onto the edge and clamps t to [0, 1]. A zero-length edge uses t = 0, which is the
// distance to a. Example: p = (3, 1), a = (0, 0), b = (2, 0) gives t = 1.5, clamped to 1, so
// nearest = (2, 0) and the distance is sqrt(2).
double PointSegmentDistance(Point p, Point a, Point b) {
  const Point e = Sub(b, a);
  const double lengthSq = DotD(e, e);
  double t = lengthSq > 0.0 ? DotD(Sub(p, a), e) / lengthSq : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const Point nearest{a.x + t * e.x, a.y + t * e.y};
  return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// The hull must be counter-clockwise. The test is strict (< 0), so points on the boundary count as
// inside.
bool Inside(Point p, const std::vector<Point>& hull) {
  if (hull.size() < 3) {
    return false;
  }
  for (size_t i = 0; i < hull.size(); ++i) {
    // The modulo closes the polygon with the edge from the last vertex back to the first.
    if (CrossD(Sub(hull[(i + 1) % hull.size()], hull[i]), Sub(p, hull[i])) < 0.0) {
      return false;
    }
  }
  return true;
}

// Zero inside or on the hull. Otherwise it returns the least distance to any edge, including the
// closing edge.
double PointHullDistance(Point p, const std::vector<Point>& hull) {
  if (Inside(p, hull)) {
    return 0.0;
  }
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < hull.size(); ++i) {
    best = std::min(best, PointSegmentDistance(p, hull[i], hull[(i + 1) % hull.size()]));
  }
  return best;
}

// Only proper crossings count, since every test is strict. Touching or collinear overlap returns
// false, and those cases reach zero through Inside or a zero edge distance instead.
bool SegmentsCross(Point a, Point b, Point c, Point d) {
  const double d1 = CrossD(Sub(b, a), Sub(c, a));
  const double d2 = CrossD(Sub(b, a), Sub(d, a));
  const double d3 = CrossD(Sub(d, c), Sub(a, c));
  const double d4 = CrossD(Sub(d, c), Sub(b, c));
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Zero when the hulls meet; otherwise the least vertex-to-edge distance, which for two disjoint
// convex sets is their distance.
double HullDistance(const std::vector<Point>& a, const std::vector<Point>& b) {
  // Crossing edges detect hulls that meet with no vertex of either inside the other, such as two
  // thin bars forming a cross. Containment is left to the Inside check in PointHullDistance.
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      if (SegmentsCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) {
        return 0.0;
      }
    }
  }
  // For disjoint convex polygons, some closest pair includes a vertex of one of them, so both
  // directions are scanned.
  double best = std::numeric_limits<double>::infinity();
  for (const Point& p : a) {
    best = std::min(best, PointHullDistance(p, b));
  }
  for (const Point& p : b) {
    best = std::min(best, PointHullDistance(p, a));
  }
  return best;
}

// ---- Circles.

TEST(ComputeDistanceTest, TwoCircles) {
  struct Case {
    const char* name;
    Vec2 centerB;
    float radiusA;
    float radiusB;
    bool applyRadii;
    int32_t iterations;
    float distance;
    Vec2 pointA;
    Vec2 pointB;
  };
  // Circle A sits at (1, 1); B's centre varies.
  const Case cases[] = {
      {"apart: one iteration repeats the loaded pair",
       {4.0f, 5.0f},
       1.0f,
       2.0f,
       false,
       1,
       5.0f,
       {1.0f, 1.0f},
       {4.0f, 5.0f}},
      {"coincident centres: zero iterations",
       {1.0f, 1.0f},
       1.0f,
       2.0f,
       false,
       0,
       0.0f,
       {1.0f, 1.0f},
       {1.0f, 1.0f}},
      {"coincident centres with radii: the common centre",
       {1.0f, 1.0f},
       1.0f,
       2.0f,
       true,
       0,
       0.0f,
       {1.0f, 1.0f},
       {1.0f, 1.0f}},
      {"radii exactly touching: the midpoint",
       {4.0f, 5.0f},
       2.0f,
       3.0f,
       true,
       1,
       0.0f,
       {2.5f, 3.0f},
       {2.5f, 3.0f}},
      {"radii overlapping: the midpoint",
       {4.0f, 5.0f},
       3.0f,
       3.0f,
       true,
       1,
       0.0f,
       {2.5f, 3.0f},
       {2.5f, 3.0f}},
      {"bare centres closer than kEpsilon: the midpoint",
       {1.0f + 1.0f / 8388608.0f, 1.0f},
       0.0f,
       0.0f,
       true,
       1,
       0.0f,
       {1.0f + 1.0f / 16777216.0f, 1.0f},
       {1.0f + 1.0f / 16777216.0f, 1.0f}},
  };
  // Each case makes a fresh query and an empty cache, so every call starts from the loaded pair
  // (0, 0) of the two single-vertex proxies.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CircleShape circleA;
    circleA.radius = c.radiusA;
    CircleShape circleB;
    circleB.radius = c.radiusB;
    circleB.center = c.centerB;
    DistanceQuery query{};
    query.proxyA.Bind(&circleA, 0);
    query.proxyB.Bind(&circleB, 0);
    query.transformA = {{1.0f, 1.0f}, {0.0f, 1.0f}};
    query.transformB = kIdentity;
    query.applyRadii = c.applyRadii;
    GjkCache cache{};
    DistanceResult result{};
    ComputeDistance(&result, &cache, query);
    // Example for the first case: w = (4,5) - (1,1) = (3,4). The direction search yields the same
    // pair again, which ends the search after 1 iteration with distance 5. With coincident centres
    // w is zero, so the direction vanishes before any support pair is computed.
    EXPECT_EQ(result.iterations, c.iterations);
    // In the touching case the distance 5 equals the radius sum 2 + 3, which is not above it, so
    // both points go to the midpoint ((1+4)/2, (1+5)/2) = (2.5, 3). The last case's distance 2^-23
    // passes the radius sum 0 but is expected to fail the kEpsilon test.
    EXPECT_EQ(result.distance, c.distance);
    EXPECT_EQ(result.pointA, c.pointA);
    EXPECT_EQ(result.pointB, c.pointB);
    // A single stored pair always carries metric 0 in these cases.
    EXPECT_EQ(cache.count, 1);
    EXPECT_EQ(cache.metric, 0.0f);
    EXPECT_EQ(cache.indexA[0], 0);
    EXPECT_EQ(cache.indexB[0], 0);
  }
}

// Worked numbers: the centres are 5 apart and the radius sum is 3, so the distance is 2. The unit
// normal is (3,4)/5 = (0.6, 0.8). pointA = (1,1) + 1*(0.6,0.8) = (1.6, 1.8) and pointB = (4,5) -
// 2*(0.6,0.8) = (2.8, 3.4).
TEST(ComputeDistanceTest, CirclesApartWithRadiiMeetOnTheLineOfCentres) {
  const Vec2 centerA{1.0f, 1.0f};
  const Vec2 centerB{4.0f, 5.0f};
  DistanceQuery query{ProxyOf(&centerA, 1, 1.0f), ProxyOf(&centerB, 1, 2.0f), kIdentity, kIdentity,
                      true};
  GjkCache cache{};
  DistanceResult result{};
  ComputeDistance(&result, &cache, query);
  EXPECT_EQ(result.distance, 2.0f);
  EXPECT_NEAR(result.pointA.x, 1.6f, 1e-6f);
  EXPECT_NEAR(result.pointA.y, 1.8f, 1e-6f);
  EXPECT_NEAR(result.pointB.x, 2.8f, 1e-6f);
  EXPECT_NEAR(result.pointB.y, 3.4f, 1e-6f);
}

TEST(ComputeDistanceTest, BoundShapesMeasureBetweenTheirRoundedSurfaces) {
  // A box of half width 1 with radius 0.25 at the origin; the other shape's nearest feature lies
  // on the line x = 3, so the surfaces are 2 - 0.25 - (its radius) apart.
  PolygonShape box;
  // The box's right face is at x = 1, so its rounded surface is at x = 1.25. That is the expected
  // pointA.x in every case.
  box.SetBox(1.0f, 1.0f);
  box.radius = 0.25f;
  CircleShape circle;
  circle.radius = 0.5f;
  circle.center = {3.0f, 0.5f};
  CapsuleShape capsule;
  capsule.SetEndpoints(0.5f, {3.0f, -0.5f}, {4.0f, 0.5f});
  const Vec2 points[] = {{5.0f, -3.0f}, {3.0f, 0.5f}, {5.0f, 3.0f}};
  PolylineShape polyline;
  polyline.MakeOpen(points, 3);
  polyline.radius = 0.125f;
  struct Case {
    const char* name;
    const Shape* shape;
    int32_t childIndex;
    float gap;
    float nearestY;
  };
  // Gaps: circle 3 - 1.25 - 0.5 = 1.25; capsule, nearest at its end (3, -0.5), also 1.25; polyline
  // 3 - 1.25 - 0.125 = 1.625. Both polyline children end at (3, 0.5), so they share nearestY.
  const Case cases[] = {
      {"circle", &circle, 0, 1.25f, 0.5f},
      {"capsule", &capsule, 0, 1.25f, -0.5f},
      {"polyline child 0", &polyline, 0, 1.625f, 0.5f},
      {"polyline child 1", &polyline, 1, 1.625f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DistanceQuery query{};
    query.proxyA.Bind(&box, 0);
    query.proxyB.Bind(c.shape, c.childIndex);  // in place: a polyline child uses this buffer
    query.transformA = kIdentity;
    query.transformB = kIdentity;
    query.applyRadii = true;
    GjkCache cache{};
    DistanceResult result{};
    ComputeDistance(&result, &cache, query);
    EXPECT_NEAR(result.distance, c.gap, 1e-6f);
    EXPECT_NEAR(result.pointA.x, 1.25f, 1e-6f);
    // Bind copies the shape's radius into the proxy, so the expected point is read back from the
    // bound proxy.
    EXPECT_NEAR(result.pointB.x, 3.0f - query.proxyB.radius, 1e-6f);
    EXPECT_NEAR(result.pointA.y, c.nearestY, 1e-6f);
    EXPECT_NEAR(result.pointB.y, c.nearestY, 1e-6f);
  }
}

// Callers keep a query per pair and copy it. A copy of a query bound to polyline children measures
// as the original did once the original is gone (a read of its storage fails under ASan).
TEST(ComputeDistanceTest, CopiedQueryOutlivesItsOriginal) {
  // Child 1 of A and child 0 of B are expected to face each other across x = 2 and x = 5, three
  // apart.
  const Vec2 pointsA[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}};
  const Vec2 pointsB[] = {{5.0f, 1.0f}, {5.0f, 3.0f}, {7.0f, 3.0f}};
  PolylineShape polylineA;
  polylineA.MakeOpen(pointsA, 3);
  PolylineShape polylineB;
  polylineB.MakeOpen(pointsB, 3);
  auto original = std::make_unique<DistanceQuery>();
  original->proxyA.Bind(&polylineA, 1);
  original->proxyB.Bind(&polylineB, 0);
  original->transformA = kIdentity;
  original->transformB = kIdentity;
  GjkCache originalCache{};
  DistanceResult expected{};
  // The closest points are not unique here (any y shared by both), so the copies are compared with
  // exact equality against this run rather than against fixed points.
  ComputeDistance(&expected, &originalCache, *original);
  ASSERT_EQ(expected.distance, 3.0f);

  DistanceQuery constructed(*original);
  DistanceQuery assigned{};
  assigned = *original;
  // Freeing the original means any read through it by the copies would touch freed storage.
  original.reset();
  for (const DistanceQuery* copy : {&constructed, &assigned}) {
    SCOPED_TRACE(copy == &constructed ? "copy construction" : "copy assignment");
    GjkCache cache{};
    DistanceResult result{};
    ComputeDistance(&result, &cache, *copy);
    // The copies are expected to reproduce the original's run exactly.
    EXPECT_EQ(result.distance, expected.distance);
    EXPECT_EQ(result.pointA, expected.pointA);
    EXPECT_EQ(result.pointB, expected.pointB);
  }
}

// ---- Polygons and the cache.

class BoxPairTest : public ::testing::Test {
 protected:
  // Counter-clockwise squares of half width 1.
  const Vec2 square[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};

  // A is the square with radius 0.25 at the origin. B is the square with radius 0.5, moved by
  // offsetB and turned by angleB. applyRadii is off, so results are bare unless a test turns it
  // on.
  DistanceQuery Query(Vec2 offsetB, float angleB) const {
    return {ProxyOf(square, 4, 0.25f),
            ProxyOf(square, 4, 0.5f),
            kIdentity,
            {offsetB, Rotation::FromAngle(angleB)},
            false};
  }

  // w of the stored pair i of `cache`, placed as `query` places the proxies.
  static Vec2 CachedW(const GjkCache& cache, int32_t i, const DistanceQuery& query) {
    // Recomputes the w that the search used for stored pair i, so the stored metric can be checked
    // against the triangle.
    return query.transformB.Apply(query.proxyB.vertices[cache.indexB[i]]) -
           query.transformA.Apply(query.proxyA.vertices[cache.indexA[i]]);
  }
};

// B is offset only (0.5, 0.25) from A, so the squares overlap and the search ends with a
// containing triangle.
TEST_F(BoxPairTest, OverlapEndsWithThreePairsAndEqualPoints) {
  DistanceQuery query = Query({0.5f, 0.25f}, 0.3f);
  GjkCache cache{};
  DistanceResult result{};
  ComputeDistance(&result, &cache, query);
  EXPECT_EQ(result.pointA, result.pointB);
  EXPECT_EQ(result.distance, 0.0f);
  ASSERT_EQ(cache.count, 3);
  const Vec2 w1 = CachedW(cache, 0, query);
  const Vec2 w2 = CachedW(cache, 1, query);
  const Vec2 w3 = CachedW(cache, 2, query);
  // The metric is expected to be the cross product of the triangle's edges from w1, which is twice
  // its signed area.
  EXPECT_EQ(cache.metric, (w2.x - w1.x) * (w3.y - w1.y) - (w2.y - w1.y) * (w3.x - w1.x));

  // Turning on the radii cannot separate overlapping shapes.
  query.applyRadii = true;
  GjkCache again{};
  DistanceResult rounded{};
  ComputeDistance(&rounded, &again, query);
  EXPECT_EQ(rounded.distance, 0.0f);
  EXPECT_EQ(rounded.pointA, result.pointA);
  // The bare points are equal, so their midpoint is that same point. Both rounded points are
  // therefore compared with result.pointA.
  EXPECT_EQ(rounded.pointB, result.pointA);
}

TEST_F(BoxPairTest, CounterClockwiseCachedTriangleAroundTheOriginEndsAtOnce) {
  // w = vB[j] - vA[i] + (0.5, 0.25). Pairs (0, 2), (1, 3), (3, 0) give the triangle (2.5, 2.25),
  // (-1.5, 2.25), (0.5, -1.75) around the origin, counter-clockwise, twice its area 16.
  const DistanceQuery query = Query({0.5f, 0.25f}, 0.0f);
  // Field order is metric, count, indexA, indexB. Zero iterations means the loaded triangle was
  // accepted and contained the origin on the first solve.
  GjkCache cache{16.0f, 3, {0, 1, 3}, {2, 3, 0}};
  DistanceResult result{};
  ComputeDistance(&result, &cache, query);
  EXPECT_EQ(result.iterations, 0);
  EXPECT_EQ(result.distance, 0.0f);
  EXPECT_EQ(cache.count, 3);
  EXPECT_EQ(cache.metric, 16.0f);
}

TEST_F(BoxPairTest, ClockwiseCachedTriangleIsDiscarded) {
  const DistanceQuery query = Query({0.5f, 0.25f}, 0.0f);
  GjkCache cold{};
  DistanceResult coldResult{};
  ComputeDistance(&coldResult, &cold, query);

  // Both a stored metric that matches the clockwise triangle (-16) and one that does not (16) are
  // expected to be discarded.
  for (const float storedMetric : {16.0f, -16.0f}) {
    SCOPED_TRACE(storedMetric);
    // The triangle of the test above with its last two pairs exchanged: clockwise, metric -16.
    GjkCache cache{storedMetric, 3, {0, 3, 1}, {2, 0, 3}};
    DistanceResult result{};
    ComputeDistance(&result, &cache, query);
    // Discarded: the search runs exactly as from an empty cache.
    EXPECT_EQ(result.iterations, coldResult.iterations);
    EXPECT_GT(result.iterations, 0);
    EXPECT_EQ(result.pointA, coldResult.pointA);
    EXPECT_EQ(result.pointB, coldResult.pointB);
  }
}

// Cold, the search is expected to end on an edge, so two pairs are stored.
TEST_F(BoxPairTest, StoredSinglePairIsAlwaysUsed) {
  // B right of A with a gap of 1, turned a little: the nearest pair is A's vertex 1 or 2 and B's
  // corner that points left. A warm cache holding the final pair needs one iteration.
  const DistanceQuery query = Query({3.5f, 0.0f}, 0.1f);
  GjkCache cold{};
  DistanceResult coldResult{};
  ComputeDistance(&coldResult, &cold, query);
  ASSERT_EQ(cold.count, 2);

  // Only the first cold pair is kept, with an arbitrary metric of -5. The test expects a single
  // stored pair to be loaded regardless of its metric.
  GjkCache cache{-5.0f, 1, {cold.indexA[0], 0, 0}, {cold.indexB[0], 0, 0}};
  DistanceResult result{};
  ComputeDistance(&result, &cache, query);
  EXPECT_LT(result.iterations, coldResult.iterations);
  EXPECT_NEAR(result.distance, coldResult.distance, 1e-6f);
}

TEST_F(BoxPairTest, StatisticsCountCallsAndIterations) {
  // The baselines are read first because earlier tests in the process have already added to the
  // counters. The maximum is cleared so this call sets it.
  const int32_t calls = gjkCallCount;
  const int32_t iterations = gjkIterationCount;
  gjkMaxIterations = 0;
  GjkCache cache{};
  DistanceResult result{};
  ComputeDistance(&result, &cache, Query({3.5f, 0.5f}, 0.7f));
  EXPECT_EQ(gjkCallCount, calls + 1);
  EXPECT_EQ(gjkIterationCount, iterations + result.iterations);
  EXPECT_EQ(gjkMaxIterations, result.iterations);

  // A lower count later leaves the maximum alone.
  GjkCache warm = cache;
  ComputeDistance(&result, &warm, Query({3.5f, 0.5f}, 0.7f));
  EXPECT_LT(result.iterations, gjkMaxIterations);
}

// Starting at INT32_MAX, one call wraps the call count to INT32_MIN. n iterations wrap the
// iteration count to INT32_MIN + n - 1; for example, n = 2 gives INT32_MIN + 1.
TEST_F(BoxPairTest, StatisticsWrapInsteadOfOverflowing) {
  gjkCallCount = std::numeric_limits<int32_t>::max();
  gjkIterationCount = std::numeric_limits<int32_t>::max();
  GjkCache cache{};
  DistanceResult result{};
  ComputeDistance(&result, &cache, Query({3.5f, 0.0f}, 0.0f));
  ASSERT_GT(result.iterations, 0);
  EXPECT_EQ(gjkCallCount, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(gjkIterationCount, std::numeric_limits<int32_t>::min() + result.iterations - 1);
  // Leaves both counters at 0 rather than at their wrapped values.
  gjkCallCount = 0;
  gjkIterationCount = 0;
}

// ---- Against the double-precision reference.

// Up to eight vertices on an ellipse, in increasing angle: a convex counter-clockwise polygon.
int32_t RandomConvexPolygon(std::mt19937* generator, Vec2 vertices[kMaxPolygonVertices]) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // The count lies in 1..kMaxPolygonVertices. Counts of 1 and 2 give a point or a segment.
  const int32_t count = 1 + static_cast<int32_t>((*generator)() % kMaxPolygonVertices);
  // Semi-axes of at least 0.1 keep the ellipse from collapsing.
  const float radiusX = 0.1f + 2.0f * unit(*generator);
  const float radiusY = 0.1f + 2.0f * unit(*generator);
  float angles[kMaxPolygonVertices];
  for (int32_t i = 0; i < count; ++i) {
    angles[i] = 6.2831853f * unit(*generator);
  }
  // Vertices in increasing angle on an ellipse form a convex counter-clockwise polygon. Equal
  // angles give duplicates, which WorldHull removes.
  std::sort(angles, angles + count);
  for (int32_t i = 0; i < count; ++i) {
    vertices[i] = {radiusX * std::cos(angles[i]), radiusY * std::sin(angles[i])};
  }
  return count;
}

TEST(ComputeDistanceTest, AgreesWithDoublePrecisionBruteForce) {
  // The fixed seed makes every trial reproducible from its SCOPED_TRACE number.
  std::mt19937 generator(20240601);
  std::uniform_real_distribution<float> position(-3.0f, 3.0f);
  std::uniform_real_distribution<float> angle(-3.14159265f, 3.14159265f);
  std::uniform_real_distribution<float> radius(0.0f, 0.5f);
  // A few units in the last place of coordinates up to about 6.
  constexpr double kTolerance = 4e-6;
  int32_t overlapping = 0;
  for (int trial = 0; trial < 5000; ++trial) {
    SCOPED_TRACE(trial);
    Vec2 verticesA[kMaxPolygonVertices];
    Vec2 verticesB[kMaxPolygonVertices];
    const int32_t countA = RandomConvexPolygon(&generator, verticesA);
    const int32_t countB = RandomConvexPolygon(&generator, verticesB);
    DistanceQuery query{
        ProxyOf(verticesA, countA, radius(generator)),
        ProxyOf(verticesB, countB, radius(generator)),
        {{position(generator), position(generator)}, Rotation::FromAngle(angle(generator))},
        {{position(generator), position(generator)}, Rotation::FromAngle(angle(generator))},
        false};
    const std::vector<Point> hullA = WorldHull(query.proxyA, query.transformA);
    const std::vector<Point> hullB = WorldHull(query.proxyB, query.transformB);
    const double exact = HullDistance(hullA, hullB);
    overlapping += exact == 0.0 ? 1 : 0;

    GjkCache cache{};
    DistanceResult result{};
    ComputeDistance(&result, &cache, query);
    // ASSERT ends the whole test at the first mismatch instead of reporting thousands of follow-on
    // failures.
    ASSERT_NEAR(result.distance, exact, kTolerance);
    const Point pointA{result.pointA.x, result.pointA.y};
    const Point pointB{result.pointB.x, result.pointB.y};
    // Witness points must lie on their own hulls, within the tolerance.
    EXPECT_LE(PointHullDistance(pointA, hullA), kTolerance);
    EXPECT_LE(PointHullDistance(pointB, hullB), kTolerance);
    EXPECT_NEAR(std::hypot(pointA.x - pointB.x, pointA.y - pointB.y), result.distance, 1e-6);
    EXPECT_LE(result.iterations, kGjkIterationLimit);

    query.applyRadii = true;
    GjkCache roundedCache{};
    DistanceResult rounded{};
    ComputeDistance(&rounded, &roundedCache, query);
    const double radii = static_cast<double>(query.proxyA.radius) + query.proxyB.radius;
    // With radii, the expected distance is the bare gap minus the radius sum, floored at zero.
    EXPECT_NEAR(rounded.distance, std::max(0.0, exact - radii), kTolerance);
  }
  // The placements cover both outcomes.
  EXPECT_GT(overlapping, 500);
  EXPECT_LT(overlapping, 4500);
}

TEST(ComputeDistanceTest, WarmCacheNeedsFewerIterationsForASlowlyMovingPair) {
  std::mt19937 generator(7);
  Vec2 verticesA[kMaxPolygonVertices];
  Vec2 verticesB[kMaxPolygonVertices];
  // Two octagons: the most vertices a support search scans.
  const Vec2 octagon[8] = {{1.0f, 0.0f},  {0.7f, 0.7f},   {0.0f, 1.0f},  {-0.7f, 0.7f},
                           {-1.0f, 0.0f}, {-0.7f, -0.7f}, {0.0f, -1.0f}, {0.7f, -0.7f}};
  std::copy(octagon, octagon + 8, verticesA);
  std::copy(octagon, octagon + 8, verticesB);
  // This cache is carried from step to step, while the cold run below starts empty every step.
  GjkCache warmCache{};
  int32_t warmIterations = 0;
  int32_t coldIterations = 0;
  for (int step = 0; step < 200; ++step) {
    SCOPED_TRACE(step);
    const float time = 0.01f * static_cast<float>(step);
    const DistanceQuery query{ProxyOf(verticesA, 8),
                              ProxyOf(verticesB, 8),
                              {{0.0f, 0.0f}, Rotation::FromAngle(0.5f * time)},
                              {{2.5f + std::sin(time), 1.0f - time}, Rotation::FromAngle(-time)},
                              false};
    DistanceResult warm{};
    ComputeDistance(&warm, &warmCache, query);
    GjkCache coldCache{};
    DistanceResult cold{};
    ComputeDistance(&cold, &coldCache, query);
    // Warm and cold runs may end on different simplices, so each step compares their distances
    // only within a tolerance.
    EXPECT_NEAR(warm.distance, cold.distance, 1e-5f);
    warmIterations += warm.iterations;
    coldIterations += cold.iterations;
  }
  EXPECT_LT(warmIterations, coldIterations);
}

// ---- Bad input.

TEST(ComputeDistanceTest, StopsAtTheIterationLimitWithConsistentWitnessPoints) {
  // Found by searching for placements far from the origin, where world coordinates round to
  // half units: the search wanders among support pairs (22 of them without the limit), and the
  // limit stops it right after it took in a vertex that no solve has weighed yet.
  const Vec2 verticesA[8] = {{-0x1.ab61ap+0f, -0x1.ade80ap-8f},  {0x1.58965ap+5f, 0x1.b8bc34p+6f},
                             {0x1.db5514p-1f, -0x1.3211a6p+5f},  {-0x1.baa61ep+0f, -0x1.9fa9d4p+1f},
                             {-0x1.af50c4p+0f, -0x1.4dfb1cp+2f}, {0x1.37c42ap+1f, 0x1.945b9p+3f},
                             {-0x1.93c1f4p+0f, 0x1.a0580ap-1f},  {-0x1.ab1c0ep-2f, 0x1.316bb4p+2f}};
  const Vec2 verticesB[8] = {{0x1.83ca02p+1f, 0x1.e6b5d8p+0f},  {0x1.3433fcp+1f, 0x1.519414p+1f},
                             {-0x1.67e754p+6f, 0x1.182e54p+6f}, {-0x1.11413ap+5f, 0x1.fd2fa6p+4f},
                             {0x1.35d50ap+3f, -0x1.102c2cp+3f}, {0x1.5e7558p+5f, -0x1.26f8bap+6f},
                             {0x1.4b415p-2f, 0x1.1de54cp+2f},   {0x1.79fa7ap+2f, -0x1.274f2ep+1f}};
  const DistanceQuery query{
      ProxyOf(verticesA, 8),
      ProxyOf(verticesB, 8),
      {{0x1.2122dcp+22f, 0x1.084d7ap+19f}, {-0x1.940418p-2f, -0x1.d676e4p-1f}},
      {{0x1.2122f4p+22f, 0x1.084d98p+19f}, {0x1.b40434p-2f, -0x1.cf4462p-1f}},
      false};
  GjkCache cache{};
  DistanceResult result{};
  ComputeDistance(&result, &cache, query);
  // Reaching exactly the limit shows that this run took the cut-short path, where one extra solve
  // weighs the newest vertex.
  ASSERT_EQ(result.iterations, kGjkIterationLimit);
  EXPECT_TRUE(std::isfinite(result.distance));
  const float dx = result.pointA.x - result.pointB.x;
  const float dy = result.pointA.y - result.pointB.y;
  // Exact equality holds because MeasureBare computes the distance from the points with the same
  // expression and order.
  EXPECT_EQ(result.distance, std::sqrt(dy * dy + dx * dx));
  // World coordinates near 4.7e6 are spaced half a unit apart.
  const Point pointA{result.pointA.x, result.pointA.y};
  const Point pointB{result.pointB.x, result.pointB.y};
  // A tolerance of one unit covers the half-unit spacing of floats at these coordinates.
  EXPECT_LE(PointHullDistance(pointA, WorldHull(query.proxyA, query.transformA)), 1.0);
  EXPECT_LE(PointHullDistance(pointB, WorldHull(query.proxyB, query.transformB)), 1.0);
  // The cache keeps the unsolved simplex the search left, and its indices must still fit the
  // eight-vertex proxies.
  for (int32_t i = 0; i < cache.count; ++i) {
    EXPECT_LT(cache.indexA[i], 8);
    EXPECT_LT(cache.indexB[i], 8);
  }
}

TEST(ComputeDistanceTest, NonFiniteInputEndsWithinTheLimitAndStoresValidIndices) {
  struct Case {
    const char* name;
    Vec2 vertexA;
    Transform transformB;
  };
  const Case cases[] = {
      {"NaN position", {1.0f, 1.0f}, {{kNaN, 0.0f}, {0.0f, 1.0f}}},
      {"NaN rotation", {1.0f, 1.0f}, {{3.0f, 0.0f}, {kNaN, kNaN}}},
      {"infinite position", {1.0f, 1.0f}, {{kInfinity, -kInfinity}, {0.0f, 1.0f}}},
      {"infinite vertex", {kInfinity, 1.0f}, {{3.0f, 0.0f}, {0.0f, 1.0f}}},
      {"NaN vertex", {kNaN, 1.0f}, {{3.0f, 0.0f}, {0.0f, 1.0f}}},
      {"huge vertex overflowing the differences", {3e38f, -3e38f}, {{-3e38f, 3e38f}, {0.6f, 0.8f}}},
  };
  const Vec2 square[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Vertex 1 of A's square is replaced by the case's vertex. The other cases keep it finite and
    // spoil B's placement instead.
    Vec2 verticesA[4] = {square[0], c.vertexA, square[2], square[3]};
    for (const bool applyRadii : {false, true}) {
      const DistanceQuery query{ProxyOf(verticesA, 4, 0.5f), ProxyOf(square, 4, 0.5f), kIdentity,
                                c.transformB, applyRadii};
      GjkCache cache{};
      DistanceResult result{};
      // Twice: the second call loads whatever the first stored.
      for (int call = 0; call < 2; ++call) {
        ComputeDistance(&result, &cache, query);
        // Only termination and the validity of the stored indices are checked; no distance is
        // expected from such input.
        EXPECT_GE(result.iterations, 0);
        EXPECT_LE(result.iterations, kGjkIterationLimit);
        ASSERT_GE(cache.count, 1);
        ASSERT_LE(cache.count, 3);
        for (int32_t i = 0; i < cache.count; ++i) {
          EXPECT_LT(cache.indexA[i], 4);
          EXPECT_LT(cache.indexB[i], 4);
        }
      }
    }
  }
}

TEST(ComputeDistanceDeathTest, CacheMustFitTheProxies) {
  const Vec2 square[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  const Vec2 point{5.0f, 0.0f};
  const DistanceQuery query{ProxyOf(square, 4), ProxyOf(&point, 1), kIdentity, kIdentity, false};
  DistanceResult result{};
  // indexB 2 does not exist on the one-vertex proxy B, so a cache written for another pair does
  // not fit this one.
  GjkCache fromAnotherPair{0.0f, 1, {3, 0, 0}, {2, 0, 0}};
  PLANAR_EXPECT_DEBUG_DEATH(ComputeDistance(&result, &fromAnotherPair, query), "");
  // A count of 4 exceeds the three slots a cache holds. The empty matcher accepts any failure
  // message.
  GjkCache tooMany{0.0f, 4, {0, 0, 0}, {0, 0, 0}};
  PLANAR_EXPECT_DEBUG_DEATH(ComputeDistance(&result, &tooMany, query), "");
}

// A query never bound holds proxies of count 0, which have no vertex 0 to start from.
TEST(ComputeDistanceDeathTest, ProxiesMustBeBound) {
  const Vec2 point{5.0f, 0.0f};
  struct Case {
    const char* name;
    bool bindA;
    bool bindB;
  };
  const Case cases[] = {
      {"neither bound", false, false},
      {"A unbound", false, true},
      {"B unbound", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `query{}` leaves both proxies with count 0. Only the proxies chosen by the case are bound.
    DistanceQuery query{};
    if (c.bindA) {
      query.proxyA = ProxyOf(&point, 1);
    }
    if (c.bindB) {
      query.proxyB = ProxyOf(&point, 1);
    }
    GjkCache cache{};
    DistanceResult result{};
    // The matcher names text from the assert message in ComputeDistance.
    PLANAR_EXPECT_DEBUG_DEATH(ComputeDistance(&result, &cache, query), "two bound proxies");
  }
}

}  // namespace
}  // namespace planar
