// ConvexProxy: one child of a shape as the distance and separation routines see it, a short list
// of local vertices (a point, a segment or a convex polygon) rounded by the shape's radius, and
// its support query.
#pragma once

#include <cstdint>

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar {

// Owns nothing. For a circle, segment, capsule or polygon `vertices` points into the shape record,
// which must outlive the proxy and stay unchanged while it is in use. For a polyline child
// `vertices` points at this proxy's own `buffer`; a copy (constructed or assigned) then points at
// its own `buffer`, so it stays valid after the original is gone. Any other `vertices` is copied
// as it is. `ConvexProxy proxy{}` is unbound: every field zero, count 0.
struct ConvexProxy {
  Vec2 buffer[2] = {};             // a bound polyline child's end points; other kinds leave it
  const Vec2* vertices = nullptr;  // first of `count` vertices, local frame of the shape
  int32_t count = 0;               // 1 to kMaxPolygonVertices once bound, so indices fit in a byte
  float radius = 0.0f;             // the bound shape's radius

  ConvexProxy() = default;

  // Sets the fields from the arguments in declaration order, so that
  // `ConvexProxy proxy{{}, vertices, count, radius}` reads as the fields do; the radius is 0 when
  // left out. `vertices` is taken as given.
  ConvexProxy(const Vec2 (&newBuffer)[2], const Vec2* newVertices, int32_t newCount,
              float newRadius = 0.0f)
      : buffer{newBuffer[0], newBuffer[1]},
        vertices(newVertices),
        count(newCount),
        radius(newRadius) {}

  ConvexProxy(const ConvexProxy& other)
      : buffer{other.buffer[0], other.buffer[1]},
        vertices(other.vertices == other.buffer ? buffer : other.vertices),
        count(other.count),
        radius(other.radius) {}

  ConvexProxy& operator=(const ConvexProxy& other) {
    buffer[0] = other.buffer[0];
    buffer[1] = other.buffer[1];
    vertices = other.vertices == other.buffer ? buffer : other.vertices;
    count = other.count;
    radius = other.radius;
    return *this;
  }

  // Binds child `index` of `shape` (read by polylines only): a circle as its centre (count 1), a
  // segment or capsule as start and end (count 2), a polygon as its vertices, a polyline child as
  // vertices index and index + 1 copied into `buffer`, wrapping to vertex 0 when index + 1 is not
  // below the polyline's count. `radius` becomes the shape's radius. A shape whose type code is
  // none of the five kinds leaves every field as it was. For a polyline, 0 <= index < its count.
  void Bind(const Shape* shape, int32_t index);

  // Index of the vertex with the largest projection on `direction` (local frame, any length). On
  // equal projections the lower index wins; a NaN projection never replaces the current best.
  // Vertex 0 is always read, so the proxy must hold at least one vertex.
  [[nodiscard]] int32_t FarthestVertex(Vec2 direction) const;
};

}  // namespace planar
