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
// `vertices` points at this proxy's own `buffer`: a copy still points at the original's buffer, so
// bind a polyline proxy where it is used (or repoint the copy's `vertices` at its own `buffer`).
struct ConvexProxy {
  Vec2 buffer[2];        // end points of a bound polyline child; untouched for the other kinds
  const Vec2* vertices;  // first of `count` vertices, local frame of the shape
  int32_t count;         // 1 to kMaxPolygonVertices, so vertex indices fit in a byte
  float radius;          // the bound shape's radius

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
