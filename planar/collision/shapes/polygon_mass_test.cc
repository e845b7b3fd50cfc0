#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "planar/collision/shapes/polygon_shape.h"
#include "planar/common/settings.h"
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
      // Near y = 3x but not on it: the vertices enclose 8.8e-8 of area in exact arithmetic.
      {"nearly collinear", PolygonWith({{0.1f, 0.3f}, {0.7f, 2.1f}, {1.3f, 3.9f}, {0.4f, 1.2f}})},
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
