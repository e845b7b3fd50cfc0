/*
 * Tests ConvexProxy's support query on a fixed square and Bind's effect on every field for each
 * shape kind. Proxies start with recognisable values, such as a kUntouched buffer or distinct
 * sentinel fields, so any field a call writes shows up as a change. The copy tests rebind the
 * original after copying to show that a polyline child's copy reads only its own buffer. The death
 * tests check the polyline index range, which is asserted only in debug builds.
 */
#include "planar/collision/distance/convex_proxy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/circle_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/polyline_shape.h"
#include "planar/collision/shapes/segment_shape.h"
#include "tests/support/death_test.h"

namespace planar {
namespace {

// Builds a proxy straight from an array, with no shape, so FarthestVertex can also see counts Bind
// never produces, such as 0.
ConvexProxy ProxyOf(const Vec2* vertices, int32_t count) {
  ConvexProxy proxy{};
  proxy.vertices = vertices;
  proxy.count = count;
  return proxy;
}

TEST(ConvexProxyTest, FarthestVertex) {
  const Vec2 square[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  struct Case {
    const char* name;
    int32_t count;
    Vec2 direction;
    int32_t expected;
  };
  // In the unique case, projections on (1, 2) are -3, -1, 3 and 1, so vertex 2 wins.
  const Case cases[] = {
      {"unique maximum", 4, {1.0f, 2.0f}, 2},
      {"tie of vertices 1 and 2 keeps the lower", 4, {1.0f, 0.0f}, 1},
      {"tie of vertices 2 and 3 keeps the lower", 4, {0.0f, 1.0f}, 2},
      {"tie of vertex 0 with vertex 3 keeps vertex 0", 4, {-1.0f, 0.0f}, 0},
      {"zero direction ties everything", 4, {0.0f, 0.0f}, 0},
      {"NaN direction never replaces vertex 0", 4, {NAN, 1.0f}, 0},
      {"one vertex", 1, {1.0f, 1.0f}, 0},
      {"count below one still answers vertex 0", 0, {1.0f, 1.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProxyOf(square, c.count).FarthestVertex(c.direction), c.expected);
  }
}

TEST(ConvexProxyTest, NanVertexIsSkipped) {
  const Vec2 vertices[] = {{0.0f, 0.0f}, {NAN, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f}};
  // Vertex 1's NaN projection fails the comparison, vertex 2's 2 beats 0, and vertex 3's 1 does
  // not beat 2.
  EXPECT_EQ(ProxyOf(vertices, 4).FarthestVertex({1.0f, 0.0f}), 2);
}

// The proxy's buffer before binding, to show which kinds leave it alone.
constexpr Vec2 kUntouched{-9.0f, -9.0f};

// All fields but the buffer stay zero.
ConvexProxy UnboundProxy() {
  ConvexProxy proxy{};
  proxy.buffer[0] = kUntouched;
  proxy.buffer[1] = kUntouched;
  return proxy;
}

TEST(ConvexProxyTest, BindsACircleAsItsCentre) {
  CircleShape circle;
  circle.radius = 0.75f;
  circle.center = {1.0f, 2.0f};
  ConvexProxy proxy = UnboundProxy();
  // A circle ignores the child index.
  proxy.Bind(&circle, 5);
  EXPECT_EQ(proxy.vertices, &circle.center);
  EXPECT_EQ(proxy.count, 1);
  EXPECT_EQ(proxy.radius, 0.75f);
  EXPECT_EQ(proxy.buffer[0], kUntouched);
  EXPECT_EQ(proxy.buffer[1], kUntouched);
}

TEST(ConvexProxyTest, BindsSegmentAndCapsuleAsTheirTwoEnds) {
  SegmentShape segment;
  segment.radius = 0.25f;
  segment.start = {1.0f, 2.0f};
  segment.end = {3.0f, 4.0f};
  segment.hasPrevVertex = true;
  segment.prevVertex = {-5.0f, -5.0f};
  CapsuleShape capsule;
  capsule.SetEndpoints(0.75f, {-1.0f, 0.0f}, {2.0f, 0.5f});
  struct Case {
    const char* name;
    const Shape* shape;
    const Vec2* start;
    const Vec2* end;
    float radius;
  };
  const Case cases[] = {
      {"segment", &segment, &segment.start, &segment.end, 0.25f},
      {"capsule", &capsule, &capsule.start, &capsule.end, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvexProxy proxy = UnboundProxy();
    proxy.Bind(c.shape, 3);
    EXPECT_EQ(proxy.vertices, c.start);
    EXPECT_EQ(proxy.count, 2);
    // The end must be the record's own `end` field, reached as the second element after `start`.
    EXPECT_EQ(&proxy.vertices[1], c.end);
    EXPECT_EQ(proxy.radius, c.radius);
    EXPECT_EQ(proxy.buffer[0], kUntouched);
    EXPECT_EQ(proxy.buffer[1], kUntouched);
  }
}

TEST(ConvexProxyTest, BindsAPolygonAsItsVertices) {
  PolygonShape polygon;
  polygon.SetBox(2.0f, 1.0f);
  polygon.radius = 0.125f;
  ConvexProxy proxy = UnboundProxy();
  proxy.Bind(&polygon, 0);
  EXPECT_EQ(proxy.vertices, polygon.vertices);
  EXPECT_EQ(proxy.count, 4);
  EXPECT_EQ(proxy.radius, 0.125f);
  EXPECT_EQ(proxy.buffer[0], kUntouched);
}

TEST(ConvexProxyTest, BindsAPolylineChildThroughItsOwnBuffer) {
  const Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 2.0f}};
  PolylineShape polyline;
  polyline.MakeOpen(points, 4);
  polyline.radius = 0.5f;
  struct Case {
    const char* name;
    int32_t index;
    Vec2 first;
    Vec2 second;
  };
  const Case cases[] = {
      {"first child", 0, points[0], points[1]},
      {"last child", 2, points[2], points[3]},
      {"index count - 1 wraps to vertex 0", 3, points[3], points[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvexProxy proxy = UnboundProxy();
    proxy.Bind(&polyline, c.index);
    EXPECT_EQ(proxy.vertices, proxy.buffer);
    EXPECT_EQ(proxy.count, 2);
    EXPECT_EQ(proxy.radius, 0.5f);
    EXPECT_EQ(proxy.buffer[0], c.first);
    EXPECT_EQ(proxy.buffer[1], c.second);
  }
}

// Copies made by construction and by assignment: a polyline child's copy reads its own buffer,
// so rebinding (or destroying) the original leaves it alone; other kinds share the shape's
// vertices.
TEST(ConvexProxyTest, CopyOfAPolylineChildReadsItsOwnBuffer) {
  const Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  PolylineShape polyline;
  polyline.MakeOpen(points, 3);
  PolygonShape polygon;
  polygon.SetBox(1.0f, 2.0f);
  struct Case {
    const char* name;
    const Shape* shape;
    bool readsOwnBuffer;
    int32_t count;
    Vec2 first;
    Vec2 second;
  };
  const Case cases[] = {
      {"polyline child", &polyline, true, 2, points[0], points[1]},
      {"polygon", &polygon, false, 4, polygon.vertices[0], polygon.vertices[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvexProxy original{};
    original.Bind(c.shape, 0);
    ConvexProxy constructed(original);
    ConvexProxy assigned{};
    assigned = original;
    // Child 1 rewrites original.buffer, so a copy still pointing there would read points 1 and 2
    // instead of 0 and 1.
    original.Bind(&polyline, 1);  // overwrites the original's buffer
    for (const ConvexProxy* copy : {&constructed, &assigned}) {
      SCOPED_TRACE(copy == &constructed ? "copy construction" : "copy assignment");
      // A polygon copy keeps pointing at the polygon's own vertices.
      EXPECT_EQ(copy->vertices, c.readsOwnBuffer ? copy->buffer : polygon.vertices);
      EXPECT_EQ(copy->count, c.count);
      EXPECT_EQ(copy->vertices[0], c.first);
      EXPECT_EQ(copy->vertices[1], c.second);
    }
  }
}

TEST(ConvexProxyTest, UnknownTypeCodeLeavesTheProxyAsItWas) {
  const Vec2 sentinelVertex{-9.0f, -9.0f};
  // The codes cover a value just past the five kinds, a negative one and a large one.
  for (const int32_t code : {5, -1, 1000}) {
    SCOPED_TRACE(code);
    CircleShape circle;
    circle.radius = 0.5f;
    circle.type = static_cast<ShapeType>(code);
    // Each field gets a distinct value so that any write by Bind is visible.
    ConvexProxy proxy{{{1.0f, 2.0f}, {3.0f, 4.0f}}, &sentinelVertex, 7, 0.125f};
    proxy.Bind(&circle, 0);
    EXPECT_EQ(proxy.buffer[0], (Vec2{1.0f, 2.0f}));
    EXPECT_EQ(proxy.buffer[1], (Vec2{3.0f, 4.0f}));
    EXPECT_EQ(proxy.vertices, &sentinelVertex);
    EXPECT_EQ(proxy.count, 7);
    EXPECT_EQ(proxy.radius, 0.125f);
  }
}

TEST(ConvexProxyDeathTest, PolylineChildIndexMustLieWithinTheVertices) {
  const Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  PolylineShape polyline;
  polyline.MakeOpen(points, 3);
  ConvexProxy proxy{};
  // Index 3 equals the polyline's count of 3 and -1 is below zero, so both fail the index assert.
  PLANAR_EXPECT_DEBUG_DEATH(proxy.Bind(&polyline, 3), "");
  PLANAR_EXPECT_DEBUG_DEATH(proxy.Bind(&polyline, -1), "");
}

}  // namespace
}  // namespace planar
