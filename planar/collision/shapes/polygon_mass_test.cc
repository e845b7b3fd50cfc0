#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "planar/collision/shapes/polygon_shape.h"
#include "planar/common/settings.h"
#include "tests/support/values.h"
#include "tests/support/vec2_expectations.h"

namespace planar {
namespace {

// Sets the polygon's vertices directly (normals are not read by the mass routines).
PolygonShape PolygonWith(const std::vector<Vec2>& points) {
  PolygonShape polygon;
  polygon.count = static_cast<int32_t>(points.size());
  for (int32_t i = 0; i < polygon.count; ++i) {
    polygon.vertices[i] = points[static_cast<size_t>(i)];
  }
  return polygon;
}

// The polygon with every coordinate multiplied by 2^exponent (exact while the results are normal).
PolygonShape Scaled(const PolygonShape& polygon, int exponent) {
  PolygonShape scaled = polygon;
  for (int32_t i = 0; i < polygon.count; ++i) {
    scaled.vertices[i] = {std::ldexp(polygon.vertices[i].x, exponent),
                          std::ldexp(polygon.vertices[i].y, exponent)};
  }
  return scaled;
}

// Area, centroid and inertia at density 1 in double precision: the same fan about the average of
// the vertices, each step rounded at 2^-53 instead of 2^-24, so for the polygons here these stand
// for the exact values.
struct ExactMass {
  double averageX;
  double averageY;
  double area;
  double centerX;
  double centerY;
  double inertiaAboutCenter;
  double inertiaAboutOrigin;
  double secondMomentAboutAverage;
};

ExactMass ExactMassOf(const PolygonShape& polygon) {
  const int32_t count = polygon.count;
  double averageX = 0.0;
  double averageY = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    averageX += polygon.vertices[i].x;
    averageY += polygon.vertices[i].y;
  }
  averageX /= count;
  averageY /= count;
  double area = 0.0;
  double momentX = 0.0;
  double momentY = 0.0;
  double secondMoment = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 p1 = polygon.vertices[i];
    const Vec2 p2 = polygon.vertices[(i + 1) % count];
    const double x1 = p1.x - averageX;
    const double y1 = p1.y - averageY;
    const double x2 = p2.x - averageX;
    const double y2 = p2.y - averageY;
    const double cross = x1 * y2 - y1 * x2;
    area += cross / 2.0;
    momentX += cross * (x1 + x2) / 6.0;
    momentY += cross * (y1 + y2) / 6.0;
    secondMoment += cross * (x1 * x1 + x1 * x2 + x2 * x2 + y1 * y1 + y1 * y2 + y2 * y2) / 12.0;
  }
  const double offsetX = momentX / area;
  const double offsetY = momentY / area;
  const double centerX = averageX + offsetX;
  const double centerY = averageY + offsetY;
  const double aboutCenter = secondMoment - area * (offsetX * offsetX + offsetY * offsetY);
  return {averageX,
          averageY,
          area,
          centerX,
          centerY,
          aboutCenter,
          aboutCenter + area * (centerX * centerX + centerY * centerY),
          secondMoment};
}

TEST(PolygonMassTest, BoxesAndATriangle) {
  struct Case {
    const char* name;
    PolygonShape polygon;
    float density;
    float area;
    Vec2 center;
    float inertia;
  };
  PolygonShape box;
  box.SetBox(2.0f, 0.5f);
  PolygonShape orientedBox;
  orientedBox.SetOrientedBox(2.0f, 0.5f, {3.0f, -1.0f}, 0.6f);
  const PolygonShape triangle = PolygonWith({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
  // Box: m (hx^2 + hy^2) / 3 about its centre; the oriented box adds m |c|^2.
  const float boxInertia = 3.0f * 4.0f * (4.0f + 0.25f) / 3.0f;
  const Case cases[] = {
      {"box", box, 3.0f, 4.0f, {0.0f, 0.0f}, boxInertia},
      {"oriented box", orientedBox, 3.0f, 4.0f, {3.0f, -1.0f}, boxInertia + 12.0f * 10.0f},
      {"unit right triangle", triangle, 1.0f, 0.5f, {1.0f / 3.0f, 1.0f / 3.0f}, 1.0f / 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MassProperties properties;
    c.polygon.ComputeMassProperties(&properties, c.density);
    EXPECT_FLOAT_EQ(properties.area, c.area);
    EXPECT_FLOAT_EQ(properties.mass, c.area * c.density);
    ExpectVec2Near(properties.center, c.center, 1e-5f);
    EXPECT_NEAR(properties.inertia, c.inertia, 1e-5f * c.inertia);
  }
}

TEST(PolygonMassTest, BoxCentreIsExactlyTheOrigin) {
  PolygonShape box;
  box.SetBox(1.5f, 0.25f);
  MassProperties properties;
  box.ComputeMassProperties(&properties, 2.0f);
  EXPECT_EQ(properties.center.x, 0.0f);
  EXPECT_EQ(properties.center.y, 0.0f);
}

TEST(PolygonMassTest, CentroidOfTheUnitRightTriangle) {
  const Vec2 triangle[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  ExpectVec2Near(ComputePolygonCentroid(triangle, 3), {1.0f / 3.0f, 1.0f / 3.0f}, 1e-6f);
}

TEST(PolygonMassTest, DensityScalesMassAndInertiaOnly) {
  const PolygonShape polygon = PolygonWith({{1.0f, -1.0f}, {3.0f, 0.5f}, {0.0f, 2.0f}});
  MassProperties dense;
  polygon.ComputeMassProperties(&dense, 2.5f);
  MassProperties weightless;
  polygon.ComputeMassProperties(&weightless, 0.0f);
  EXPECT_EQ(weightless.mass, 0.0f);
  EXPECT_EQ(weightless.inertia, 0.0f);
  EXPECT_EQ(weightless.area, dense.area);
  EXPECT_EQ(weightless.center.x, dense.center.x);
  EXPECT_EQ(weightless.center.y, dense.center.y);
  EXPECT_GT(dense.inertia, 0.0f);
}

TEST(PolygonMassTest, RadiusIsIgnored) {
  PolygonShape thin = PolygonWith({{1.0f, -1.0f}, {3.0f, 0.5f}, {0.0f, 2.0f}});
  PolygonShape rounded = thin;
  rounded.radius = shapeSkin + 2.0f;
  MassProperties a;
  MassProperties b;
  thin.ComputeMassProperties(&a, 1.5f);
  rounded.ComputeMassProperties(&b, 1.5f);
  EXPECT_EQ(a.mass, b.mass);
  EXPECT_EQ(a.center.x, b.center.x);
  EXPECT_EQ(a.center.y, b.center.y);
  EXPECT_EQ(a.inertia, b.inertia);
  EXPECT_EQ(a.area, b.area);
}

TEST(PolygonMassTest, TranslationMovesCentroidAndCentre) {
  const std::vector<Vec2> points = {{1.0f, -1.0f}, {3.0f, 0.5f}, {0.5f, 2.0f}, {-0.5f, 0.0f}};
  const Vec2 shift{10.0f, -4.0f};
  std::vector<Vec2> moved;
  for (const Vec2& p : points) {
    moved.push_back(p + shift);
  }
  MassProperties original;
  MassProperties translated;
  PolygonWith(points).ComputeMassProperties(&original, 1.0f);
  PolygonWith(moved).ComputeMassProperties(&translated, 1.0f);
  ExpectVec2Near(translated.center, original.center + shift, 1e-5f);
  EXPECT_NEAR(translated.area, original.area, 1e-5f);
  const Vec2 centroid = ComputePolygonCentroid(points.data(), 4);
  ExpectVec2Near(ComputePolygonCentroid(moved.data(), 4), centroid + shift, 1e-5f);
  ExpectVec2Near(centroid, original.center, 1e-6f);
}

// Zero area, exactly or up to rounding, has no area centroid to divide out: the results stay
// finite, the mass sits at the average of the vertices and has no inertia.
TEST(PolygonMassTest, ZeroAreaGivesFiniteMeaningfulValues) {
  PolygonShape segment;
  segment.SetSegment({1.0f, 2.0f}, {4.0f, -2.0f});
  struct Case {
    const char* name;
    PolygonShape polygon;
    Vec2 center;
  };
  const Case cases[] = {
      {"two vertices", segment, {2.5f, 0.0f}},
      {"two equal vertices", PolygonWith({{3.0f, 3.0f}, {3.0f, 3.0f}}), {3.0f, 3.0f}},
      {"collinear on an axis",
       PolygonWith({{0.0f, 1.0f}, {2.0f, 1.0f}, {6.0f, 1.0f}}),
       {8.0f / 3.0f, 1.0f}},
      // Exactly on y = 3x - 0.5; the fan's triangles cancel only up to rounding, and dividing by
      // what is left would put the centre outside the box of the vertices.
      {"collinear on a slope, centre off the box",
       PolygonWith(
           {{1.5f, 4.0f}, {-1.5f, -5.0f}, {-2.25f, -7.25f}, {0.25f, 0.25f}, {1.25f, 3.25f}}),
       {-0.15f, -0.95f}},
      // On the same line; here the noise would give a negative inertia about the centre.
      {"collinear on a slope, negative moment about the centre",
       PolygonWith(
           {{0.0f, -0.5f}, {-0.5f, -2.0f}, {-1.5f, -5.0f}, {-0.75f, -2.75f}, {-1.25f, -4.25f}}),
       {-0.8f, -2.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MassProperties properties;
    c.polygon.ComputeMassProperties(&properties, 2.0f);
    EXPECT_NEAR(properties.area, 0.0f, 1e-6f);
    EXPECT_NEAR(properties.mass, 0.0f, 1e-6f);
    EXPECT_EQ(properties.inertia, 0.0f);
    ExpectVec2Near(properties.center, c.center, 1e-6f);
    ExpectVec2Near(ComputePolygonCentroid(c.polygon.vertices, c.polygon.count), c.center, 1e-6f);
  }
  // The midpoint is the one SetSegment stores.
  const Vec2 centroid = ComputePolygonCentroid(segment.vertices, 2);
  EXPECT_EQ(centroid.x, segment.centroid.x);
  EXPECT_EQ(centroid.y, segment.centroid.y);
}

// A strictly convex lens along y = 3x, 1.3 long and 2e-4 across at its widest: its apex at
// (0.1, 0.3) and six vertices bunched at the far end, so that the vertex average lies well away
// from the centroid.
PolygonShape NearlyCollinearLens() {
  return PolygonWith({{0.1f, 0.3f},
                      {1.2f, 3.5999f},
                      {1.35f, 4.04992f},
                      {1.4f, 4.19997f},
                      {1.4f, 4.20003f},
                      {1.35f, 4.05008f},
                      {1.2f, 3.6001f}});
}

// However thin, a polygon with area keeps the fan integration's answer: its mass comes with
// inertia about its centre, and the centre lies among its vertices.
TEST(PolygonMassTest, ThinPolygonsWithAreaKeepTheirInertia) {
  // Width about a millionth of the length: 9.14387e-5 of area in exact arithmetic.
  const Vec2 sliverPoints[] = {{0.0f, -2.0f}, {-0x1.e6ec14p-8f, 2.0f}, {-1.5f, 0x1.92c3c6p+9f}};
  PolygonShape sliver;
  sliver.SetConvexHull(sliverPoints, 3);
  ASSERT_EQ(sliver.count, 3);
  struct Case {
    const char* name;
    PolygonShape polygon;
  };
  const Case cases[] = {
      {"hull sliver", sliver},
      {"nearly collinear lens", NearlyCollinearLens()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonShape& polygon = c.polygon;
    MassProperties properties;
    polygon.ComputeMassProperties(&properties, 2.0f);
    EXPECT_GT(properties.area, 0.0f);
    EXPECT_EQ(properties.mass, properties.area * 2.0f);
    const Vec2 center = properties.center;
    EXPECT_GT(properties.inertia - properties.mass * Dot(center, center), 0.0f);
    Vec2 lower = polygon.vertices[0];
    Vec2 upper = polygon.vertices[0];
    for (int32_t i = 1; i < polygon.count; ++i) {
      lower = {std::fmin(lower.x, polygon.vertices[i].x),
               std::fmin(lower.y, polygon.vertices[i].y)};
      upper = {std::fmax(upper.x, polygon.vertices[i].x),
               std::fmax(upper.y, polygon.vertices[i].y)};
    }
    EXPECT_TRUE(lower.x <= center.x && center.x <= upper.x);
    EXPECT_TRUE(lower.y <= center.y && center.y <= upper.y);
    const Vec2 centroid = ComputePolygonCentroid(polygon.vertices, polygon.count);
    EXPECT_NEAR(centroid.x, center.x, 1e-6f * (1.0f + std::fabs(center.x)));
    EXPECT_NEAR(centroid.y, center.y, 1e-6f * (1.0f + std::fabs(center.y)));
  }

  // The sliver against exact values (the single-precision fan gives inertia 9.901 at density 1).
  MassProperties properties;
  sliver.ComputeMassProperties(&properties, 1.0f);
  EXPECT_NEAR(properties.area, 9.14387e-5f, 2e-3f * 9.14387e-5f);
  EXPECT_NEAR(properties.inertia, 9.88885f, 2e-3f * 9.88885f);
  ExpectVec2Near(properties.center, {-0.502476614f, 268.509827f}, 1e-4f);
  ExpectVec2Near(sliver.centroid, properties.center, 1e-4f);
}

// The lens against its exact values. Its fan's cross products cancel to a part in some thousands,
// so the routine's answer is only as good as that cancellation allows. Each tolerance is twice
// the first-order bound of the routine's rounding, worked from the offsets e = vertex - vertex
// average, with u = 2^-24 and n vertices (the exact values' own rounding, 2^29 times finer, is
// left out):
// - a cross product D = (e2.y e1.x) - (e1.y e2.x) is formed from offsets rounded once, two
//   rounded products and a rounded difference, so it is off by at most d = 4u (|e2.y e1.x| +
//   |e1.y e2.x|); the sum of all d is `crossError`;
// - the area, a sum of n positive D / 2, is off by at most crossError / 2 + (n - 1) u area;
// - the first moment, a sum of (e1 + e2) D / 6 with |e1 + e2| <= 2 emax (emax the largest |e|),
//   by at most emax crossError / 3 + (n + 3) u emax area; the centre, first moment / area, by
//   that / area plus |offset| times the area's relative error (offset = centre - average);
// - the second moment about the average, a sum of positive D q / 12 with q <= 3 emax^2, by at
//   most emax^2 crossError / 4 + (n + 8) u of itself; the inertia about the origin, that moment
//   plus area (|centre|^2 - |offset|^2), by that plus the area's error times
//   ||centre|^2 - |offset|^2| plus area 2 (|centre| + |offset|) times the centre's error.
// Doubling covers the second-order terms and the last few roundings of the parallel-axis step.
TEST(PolygonMassTest, NearlyCollinearLensMatchesItsExactValues) {
  const PolygonShape lens = NearlyCollinearLens();
  const int32_t n = lens.count;
  // Strictly convex in floats: every turn, formed in double from differences of coordinates that
  // are exact there, exceeds the rounding of its two products and their difference.
  for (int32_t i = 0; i < n; ++i) {
    const Vec2 a = lens.vertices[i];
    const Vec2 b = lens.vertices[(i + 1) % n];
    const Vec2 c = lens.vertices[(i + 2) % n];
    const double p = (double(b.x) - a.x) * (double(c.y) - b.y);
    const double q = (double(b.y) - a.y) * (double(c.x) - b.x);
    EXPECT_GT(p - q, 4.0 * DBL_EPSILON * (std::fabs(p) + std::fabs(q))) << "turn at vertex " << i;
  }

  const ExactMass exact = ExactMassOf(lens);
  const double u = std::ldexp(1.0, -24);
  double crossError = 0.0;
  double largestOffset = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const Vec2 p1 = lens.vertices[i];
    const Vec2 p2 = lens.vertices[(i + 1) % n];
    const double x1 = p1.x - exact.averageX;
    const double y1 = p1.y - exact.averageY;
    const double x2 = p2.x - exact.averageX;
    const double y2 = p2.y - exact.averageY;
    crossError += 4.0 * u * (std::fabs(y2 * x1) + std::fabs(y1 * x2));
    largestOffset = std::max(largestOffset, std::hypot(x1, y1));
  }
  const double area = exact.area;
  const double offset = std::hypot(exact.centerX - exact.averageX, exact.centerY - exact.averageY);
  const double center = std::hypot(exact.centerX, exact.centerY);
  const double areaError = crossError / 2.0 + (n - 1) * u * area;
  const double momentError = largestOffset * crossError / 3.0 + (n + 3) * u * largestOffset * area;
  const double centerError = momentError / area + offset * areaError / area;
  const double secondMomentError = largestOffset * largestOffset * crossError / 4.0 +
                                   (n + 8) * u * exact.secondMomentAboutAverage;
  const double inertiaError = secondMomentError +
                              areaError * std::fabs(center * center - offset * offset) +
                              area * 2.0 * (center + offset) * centerError;
  // The tolerances stay small beside what they guard: the vertex average, the answer without a
  // usable area, lies `offset` from the centroid, and its inertia 0 is far off.
  ASSERT_LT(2.0 * areaError, 0.01 * area);
  ASSERT_LT(2.0 * centerError, 0.02 * offset);
  ASSERT_LT(2.0 * inertiaError, 0.02 * exact.inertiaAboutOrigin);

  const float density = 2.0f;
  MassProperties properties;
  lens.ComputeMassProperties(&properties, density);
  EXPECT_NEAR(properties.area, area, 2.0 * areaError);
  EXPECT_NEAR(properties.mass, density * area, 2.0 * density * areaError);
  EXPECT_NEAR(properties.center.x, exact.centerX, 2.0 * centerError);
  EXPECT_NEAR(properties.center.y, exact.centerY, 2.0 * centerError);
  EXPECT_NEAR(properties.inertia, density * exact.inertiaAboutOrigin, 2.0 * density * inertiaError);
  const Vec2 centroid = ComputePolygonCentroid(lens.vertices, n);
  EXPECT_NEAR(centroid.x, exact.centerX, 2.0 * centerError);
  EXPECT_NEAR(centroid.y, exact.centerY, 2.0 * centerError);
}

// A fan whose area sums to a negative value integrates to a negative inertia about the centre, an
// impossible answer: the polygon gets the answer for no usable area, with mass |area| * density.
TEST(PolygonMassTest, AFanWithANegativeAreaHasNoUsableArea) {
  struct Case {
    const char* name;
    PolygonShape polygon;
    bool counterClockwise;
  };
  const Case cases[] = {
      // Counter-clockwise, 1.5e8 long and about 1.6 wide: the fan's products near 1e15 round by
      // more than twice its area (8.6e7) and sum to -1.3e8.
      {"counter-clockwise sliver far out",
       PolygonWith({{0.0f, -1.0f}, {0x1.039f9ep+1f, 2.625f}, {-0x1.999998p+26f, -0x1.999858p+26f}}),
       true},
      // Outside the contract.
      {"clockwise quadrilateral",
       PolygonWith({{-0.5f, 0.0f}, {0.5f, 2.0f}, {3.0f, 0.5f}, {1.0f, -1.0f}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2* v = c.polygon.vertices;
    const int32_t n = c.polygon.count;
    // The turn at vertex 1, exact in double for these coordinates.
    const double turn = (double(v[1].x) - v[0].x) * (double(v[2].y) - v[0].y) -
                        (double(v[1].y) - v[0].y) * (double(v[2].x) - v[0].x);
    EXPECT_EQ(turn > 0.0, c.counterClockwise);
    Vec2 average{0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
      average = average + v[i];
    }
    average = average * (1.0f / static_cast<float>(n));
    MassProperties properties;
    c.polygon.ComputeMassProperties(&properties, 2.0f);
    EXPECT_GT(properties.area, 0.0f);
    EXPECT_EQ(properties.mass, 2.0f * properties.area);
    ExpectVec2Near(properties.center, average,
                   1e-6f * (std::fabs(average.x) + std::fabs(average.y)));
    EXPECT_EQ(properties.inertia, 0.0f);
  }
}

// A triangle so small that the reciprocal of its area overflows: its vertex average is still its
// centroid.
TEST(PolygonMassTest, AreaTooSmallToInvertGivesTheVertexAverage) {
  const float s = 1e-20f;
  const PolygonShape tiny = PolygonWith({{0.0f, 0.0f}, {3.0f * s, 0.0f}, {0.0f, 3.0f * s}});
  MassProperties properties;
  tiny.ComputeMassProperties(&properties, 1.0f);
  EXPECT_TRUE(std::isfinite(properties.center.x));
  EXPECT_NEAR(properties.center.x, s, 1e-3f * s);
  EXPECT_NEAR(properties.center.y, s, 1e-3f * s);
  EXPECT_EQ(properties.inertia, 0.0f);
  const Vec2 centroid = ComputePolygonCentroid(tiny.vertices, 3);
  EXPECT_NEAR(centroid.x, s, 1e-3f * s);
}

// Whether `scaled`, the polygon scaled by 2^exponent, answers exactly the polygon's answer scaled:
// centre by 2^exponent, area and mass by its square, inertia by its fourth power, and the same
// for ComputePolygonCentroid.
::testing::AssertionResult ScalesExactly(const PolygonShape& polygon, int exponent) {
  MassProperties unit;
  polygon.ComputeMassProperties(&unit, 1.0f);
  const PolygonShape scaled = Scaled(polygon, exponent);
  MassProperties properties;
  scaled.ComputeMassProperties(&properties, 1.0f);
  const Vec2 unitCentroid = ComputePolygonCentroid(polygon.vertices, polygon.count);
  const Vec2 centroid = ComputePolygonCentroid(scaled.vertices, scaled.count);
  const float expected[] = {
      std::ldexp(unit.center.x, exponent),    std::ldexp(unit.center.y, exponent),
      std::ldexp(unit.area, 2 * exponent),    std::ldexp(unit.mass, 2 * exponent),
      std::ldexp(unit.inertia, 4 * exponent), std::ldexp(unitCentroid.x, exponent),
      std::ldexp(unitCentroid.y, exponent)};
  const float actual[] = {properties.center.x, properties.center.y, properties.area,
                          properties.mass,     properties.inertia,  centroid.x,
                          centroid.y};
  const char* names[] = {"center.x", "center.y",   "area",      "mass",
                         "inertia",  "centroid.x", "centroid.y"};
  for (int i = 0; i < 7; ++i) {
    if (!(actual[i] == expected[i])) {
      return ::testing::AssertionFailure() << "at 2^" << exponent << ", " << names[i] << " is "
                                           << actual[i] << ", not " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Six of the eight vertices bunched near (1, 1): the vertex average lies far from the centroid,
// and the inertia is 0.111792 about the origin, 0.0390814 about the centre.
PolygonShape BunchedOctagon() {
  return PolygonWith({{0.16f, -0.16f},
                      {0.976255f, 0.963745f},
                      {0.98418f, 0.97582f},
                      {0.992095f, 0.987905f},
                      {1.0f, 1.0f},
                      {0.987905f, 0.992095f},
                      {0.97582f, 0.98418f},
                      {-0.16f, 0.16f}});
}

// Scaling by a power of two is exact, and so is every step of the fan while the values it forms
// are normal floats: the answer then scales to the last bit, and each test for an impossible
// answer, formed at the scale of the value it guards, gives the same verdict at every size. Each
// row runs over every exponent k from the least at which both inertias (about the centre and
// about the origin) times 2^4k are normal floats to the greatest at which the inertia fits.
TEST(PolygonMassTest, WellShapedPolygonsScaleExactlyWithAPowerOfTwoSize) {
  PolygonShape orientedBox;
  orientedBox.SetOrientedBox(2.0f, 0.5f, {3.0f, -1.0f}, 0.6f);
  struct Case {
    const char* name;
    PolygonShape polygon;
    int lowestExponent;
    int highestExponent;
  };
  const Case cases[] = {
      {"octagon", BunchedOctagon(), -30, 32},
      {"unit right triangle", PolygonWith({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}), -30, 32},
      {"quadrilateral", PolygonWith({{1.0f, -1.0f}, {3.0f, 0.5f}, {0.5f, 2.0f}, {-0.5f, 0.0f}}),
       -32, 31},
      {"oriented box", orientedBox, -32, 30},
      // Far from the origin, the inertia about the origin (6.8e4) sets the upper end.
      {"quadrilateral far out",
       PolygonWith({{101.0f, -51.0f}, {103.0f, -49.5f}, {100.5f, -48.0f}, {99.5f, -50.0f}}), -32,
       27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExactMass exact = ExactMassOf(c.polygon);
    MassProperties unit;
    c.polygon.ComputeMassProperties(&unit, 1.0f);
    EXPECT_NEAR(unit.inertia, exact.inertiaAboutOrigin, 1e-5 * exact.inertiaAboutOrigin);
    EXPECT_NEAR(unit.center.x, exact.centerX, 1e-5 * (1.0 + std::fabs(exact.centerX)));
    EXPECT_NEAR(unit.center.y, exact.centerY, 1e-5 * (1.0 + std::fabs(exact.centerY)));
    for (int k = c.lowestExponent; k <= c.highestExponent; ++k) {
      EXPECT_TRUE(ScalesExactly(c.polygon, k));
    }
  }
}

// Where the fan's sums overflow (its second moment about the vertex average, or the parallel-axis
// terms), the answer is still the polygon's: finite where the inertia fits a float, +inf where it
// does not, never NaN. The octagon moved by minus its centroid has a small inertia about the
// origin, but a second moment about its vertex average 3.7 times as large: at 2^33 the inertia
// (2.1e38) fits while that moment overflows. Unmoved, its inertia overflows from 2^33 up.
TEST(PolygonMassTest, OverflowingSumsGiveTheAnswerOrInfinityNeverNaN) {
  const PolygonShape octagon = BunchedOctagon();
  MassProperties unit;
  octagon.ComputeMassProperties(&unit, 1.0f);
  PolygonShape moved = octagon;
  for (int32_t i = 0; i < moved.count; ++i) {
    moved.vertices[i] = octagon.vertices[i] - unit.center;
  }
  struct Case {
    const char* name;
    PolygonShape polygon;
  };
  const Case cases[] = {{"moved to its centroid", moved}, {"unmoved", octagon}};
  for (const Case& c : cases) {
    for (int k = 28; k <= 127; ++k) {
      SCOPED_TRACE(::testing::Message() << c.name << " at 2^" << k);
      const PolygonShape polygon = Scaled(c.polygon, k);
      const ExactMass exact = ExactMassOf(polygon);
      const double size = std::ldexp(1.0, k);
      for (const float density : {1.0f, 0.0f}) {
        MassProperties properties;
        polygon.ComputeMassProperties(&properties, density);
        EXPECT_NEAR(properties.center.x, exact.centerX, 1e-5 * size);
        EXPECT_NEAR(properties.center.y, exact.centerY, 1e-5 * size);
        if (density == 0.0f) {
          EXPECT_EQ(properties.mass, 0.0f);
          EXPECT_EQ(properties.inertia, 0.0f);
          continue;
        }
        if (exact.area < 0.999 * FLT_MAX) {
          EXPECT_NEAR(properties.area, exact.area, 1e-5 * exact.area);
        } else if (exact.area > 1.001 * FLT_MAX) {
          EXPECT_EQ(properties.area, kInfinity);
        }
        EXPECT_EQ(properties.mass, properties.area);
        if (exact.inertiaAboutOrigin < 0.999 * FLT_MAX) {
          EXPECT_NEAR(properties.inertia, exact.inertiaAboutOrigin,
                      1e-4 * exact.inertiaAboutOrigin);
        } else if (exact.inertiaAboutOrigin > 1.001 * FLT_MAX) {
          EXPECT_EQ(properties.inertia, kInfinity);
        }
        EXPECT_FALSE(std::isnan(properties.inertia));
      }
    }
  }
  // The two rows of the search above that show the change: 2^33 moved, 2^34 unmoved.
  MassProperties properties;
  Scaled(moved, 33).ComputeMassProperties(&properties, 1.0f);
  EXPECT_NEAR(properties.inertia, 2.1278e38f, 1e-4 * 2.1278e38);
  Scaled(octagon, 34).ComputeMassProperties(&properties, 1.0f);
  EXPECT_EQ(properties.inertia, kInfinity);
}

// A seeded search over convex polygons, each at every power-of-two size from where its inertia
// about the centre times 2^4k is a normal float with 2^12 to spare (so that the fan's smaller
// terms, a short edge's, stay normal too) to where the larger of its inertia about the origin and
// its second moment about the vertex average still fits twice over. At size 1 each matches its
// exact values, so its plain answer is a possible one; no test for an impossible answer may take
// it away at any size, and it scales exactly.
TEST(PolygonMassTest, SeededConvexPolygonsKeepTheirAnswerAtEverySize) {
  std::mt19937 random(2024u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> symmetric(-1.0f, 1.0f);
  std::uniform_int_distribution<int> quarter(0, 3);
  std::uniform_int_distribution<int> thinness(0, 6);
  for (int32_t trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const float size = std::exp2(unit(random));
    PolygonShape polygon;
    if (trial % 2 == 0) {
      // The hull of eight points in a turned box up to 64 times longer than wide, moved away from
      // the origin by up to four times its size.
      const Rotation turn = Rotation::FromAngle(6.2831853f * unit(random));
      const float aspect = std::ldexp(1.0f, -thinness(random));
      const Vec2 shift{4.0f * symmetric(random), 4.0f * symmetric(random)};
      Vec2 points[kMaxPolygonVertices];
      for (Vec2& p : points) {
        p = (turn.Rotate({symmetric(random), aspect * symmetric(random)}) + shift) * size;
      }
      polygon.SetConvexHull(points, kMaxPolygonVertices);
      ASSERT_GE(polygon.count, 3);
    } else {
      // Like the octagon above: a narrow base of two vertices and six bunched on a short arc at
      // the apex, so that the vertex average lies far from the centroid, turned to lie near a
      // diagonal, so that the two coordinates of the first moment are nearly equal.
      const float halfBase = 0.1f + 0.15f * unit(random);
      const float arcRadius = 0.005f + 0.02f * unit(random);
      const Rotation turn = Rotation::FromAngle(1.5707963f * static_cast<float>(quarter(random)) -
                                                0.7853982f + 0.01f * symmetric(random));
      polygon.count = kMaxPolygonVertices;
      polygon.vertices[0] = {-halfBase, 0.0f};
      polygon.vertices[1] = {halfBase, 0.0f};
      for (int32_t j = 0; j < 6; ++j) {
        const Rotation onArc =
            Rotation::FromAngle(1.5707963f + 0.24f * (static_cast<float>(j) - 2.5f));
        polygon.vertices[2 + j] = Vec2{0.0f, 1.0f - arcRadius} + onArc.Rotate({arcRadius, 0.0f});
      }
      for (int32_t j = 0; j < polygon.count; ++j) {
        polygon.vertices[j] = turn.Rotate(polygon.vertices[j]) * size;
      }
    }

    const ExactMass exact = ExactMassOf(polygon);
    MassProperties properties;
    polygon.ComputeMassProperties(&properties, 1.0f);
    const double extent = std::hypot(exact.centerX, exact.centerY) + 2.0 * size;
    EXPECT_NEAR(properties.area, exact.area, 1e-4 * exact.area);
    EXPECT_NEAR(properties.center.x, exact.centerX, 1e-5 * extent);
    EXPECT_NEAR(properties.center.y, exact.centerY, 1e-5 * extent);
    EXPECT_NEAR(properties.inertia, exact.inertiaAboutOrigin, 1e-4 * exact.inertiaAboutOrigin);

    const double largest = std::max(exact.inertiaAboutOrigin, exact.secondMomentAboutAverage);
    const int lowest = static_cast<int>(
        std::ceil((std::log2(FLT_MIN) + 12.0 - std::log2(exact.inertiaAboutCenter)) / 4.0));
    const int highest =
        static_cast<int>(std::floor((std::log2(FLT_MAX / 2.0) - std::log2(largest)) / 4.0));
    for (int k = lowest; k <= highest; ++k) {
      const ::testing::AssertionResult scales = ScalesExactly(polygon, k);
      if (!scales) {
        ADD_FAILURE() << scales.message();
        break;
      }
    }
  }
}

// Seeded random convex polygons against a double-precision integration about the origin.
TEST(PolygonMassTest, RandomPolygonsMatchADoublePrecisionReference) {
  std::mt19937 random(7u);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  std::uniform_real_distribution<float> offset(-20.0f, 20.0f);
  for (int32_t trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const Vec2 shift{offset(random), offset(random)};
    Vec2 points[kMaxPolygonVertices];
    for (Vec2& p : points) {
      p = Vec2{coordinate(random), coordinate(random)} + shift;
    }
    PolygonShape polygon;
    polygon.SetConvexHull(points, kMaxPolygonVertices);
    ASSERT_GE(polygon.count, 3);

    double area = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double inertia = 0.0;
    for (int32_t i = 0; i < polygon.count; ++i) {
      const Vec2 a = polygon.vertices[i];
      const Vec2 b = polygon.vertices[(i + 1) % polygon.count];
      const double cross = double(a.x) * b.y - double(a.y) * b.x;
      area += 0.5 * cross;
      cx += cross * (double(a.x) + b.x) / 6.0;
      cy += cross * (double(a.y) + b.y) / 6.0;
      inertia += cross *
                 (double(a.x) * a.x + double(a.x) * b.x + double(b.x) * b.x + double(a.y) * a.y +
                  double(a.y) * b.y + double(b.y) * b.y) /
                 12.0;
    }
    cx /= area;
    cy /= area;

    const float density = 1.75f;
    MassProperties properties;
    polygon.ComputeMassProperties(&properties, density);
    EXPECT_NEAR(properties.area, area, 1e-5 * area);
    EXPECT_NEAR(properties.mass, area * density, 1e-5 * area * density);
    EXPECT_NEAR(properties.center.x, cx, 1e-4);
    EXPECT_NEAR(properties.center.y, cy, 1e-4);
    EXPECT_NEAR(properties.inertia, inertia * density, 1e-4 * inertia * density);
    EXPECT_NEAR(polygon.centroid.x, cx, 1e-4);
    EXPECT_NEAR(polygon.centroid.y, cy, 1e-4);
  }
}

}  // namespace
}  // namespace planar
