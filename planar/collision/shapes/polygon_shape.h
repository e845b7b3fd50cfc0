// PolygonShape: a convex polygon of at most kMaxPolygonVertices counter-clockwise vertices with
// outward unit edge normals and the centroid of its area. With radius above shapeSkin its point
// test and ray cast treat it as rounded by (radius - shapeSkin).
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

// Capacity of a polygon's vertex and normal arrays.
inline constexpr int32_t kMaxPolygonVertices = 8;

// SetConvexHull drops a point whose squared distance to an already kept point is strictly below
// this (squared length units). (1/256)^2: a weld distance of about 0.0039, under half the default
// shapeSkin, and a power of two so that the threshold itself is exact. Independent of shapeSkin.
inline constexpr float kWeldToleranceSq = (1.0f / 256.0f) * (1.0f / 256.0f);

// Edge i runs from vertices[i] to vertices[i + 1] (the last one back to vertices[0]); normals[i] is
// its outward unit normal, RightPerpendicular of the edge vector. After any set-up routine
// 2 <= count <= kMaxPolygonVertices; a two-vertex polygon is the segment between them, with
// opposite normals. The set-up routines write count, the first count entries of both arrays and
// centroid, and nothing else: never type, radius or the entries past count.
//
// Queries. A polygon is one child: RayCast and ComputeBounds ignore childIndex.
// - Thin (radius <= shapeSkin, read at each call): the bare vertices and faces. A point on the
//   inner side of or on every face line is inside; a ray entering through a face hits it, and a
//   ray starting inside or on the boundary misses. A two-vertex polygon is the segment between its
//   vertices: a point is inside only on it, and a ray is cast against it as against a thin
//   SegmentShape over the same vertices (crossed from either side, only between the ends, with
//   the same fraction and the edge normal on the side of the ray's start).
// - Rounded (radius > shapeSkin): rounded by (radius - shapeSkin). A point outside some face is
//   inside when within that rounding of the edge of the first such face in index order. A ray is
//   cast against a capsule of that radius around each edge and the nearest hit wins (the lowest
//   edge on equal fractions); a start inside the polygon but clear of every capsule hits the inner
//   side of the rim.
// - A point whose local position is NaN or infinite is outside any set-up polygon. A polygon with
//   count 0 contains every point and is never hit by a ray.
// - ComputeBounds: the world box of the vertices, grown by BoundsMargin() on every side when
//   includeMargin is set; radius is otherwise ignored. A polygon that was never set up answers the
//   box of its local origin (the arrays are cleared at construction).
// - ComputeMassProperties: of the bare vertices, radius ignored. The fan integration's answer
//   stands, however thin the polygon, unless it is impossible: no finite 1 / area (two vertices,
//   or an area exactly zero or too small to invert), a centre outside the box of the vertices, or
//   a negative inertia about the centre. Only an area that is zero up to rounding gets there (all
//   vertices on one line, say); the polygon then keeps its area and mass (zero or nearly), and
//   gets the average of its vertices as centre (the midpoint for two) and inertia 0. Vertices on
//   one line whose rounding leaves a possible answer keep that answer's tiny mass and inertia.
//   Clockwise vertices, outside the contract, integrate to a negative inertia about the centre
//   and get the vertex average and inertia 0 with mass |area| * density.
//   Each test is formed at the scale of what it guards, so scaling the vertices by a power of two
//   scales the answer exactly (centre by s, area and mass by s^2, inertia by s^4) wherever the
//   fan's values stay normal floats. Where one of them overflows, the answer is that of the
//   vertices scaled down by a power of two, scaled back: finite where it fits a float, +inf where
//   it does not. For finite vertices at density 1 it is never NaN (a density large enough to
//   overflow the inertia's two terms on its own can still make inf - inf).
class PolygonShape final : public Shape {
 public:
  // type Polygon, radius = shapeSkin as read now, count 0, centroid (0, 0), and every entry of
  // vertices and normals (0, 0), so a polygon that was never set up holds no indeterminate value.
  PolygonShape();
  // Copies every field, all kMaxPolygonVertices entries of both arrays included.
  PolygonShape(const PolygonShape& source) = default;
  // Copies type, radius, centroid, all kMaxPolygonVertices entries of vertices and normals
  // (whatever count is) and count.
  PolygonShape& operator=(const PolygonShape& source) = default;

  // Axis-aligned box of half extents (halfWidth, halfHeight) centred on the local origin: count 4,
  // vertices from the lower left corner counter-clockwise, normals (0,-1), (1,0), (0,1), (-1,0)
  // whatever the extents, centroid (0, 0). Counter-clockwise with outward normals only for
  // positive extents; the signs are not checked.
  void SetBox(float halfWidth, float halfHeight);
  // The box of SetBox turned by `angle` (radians) and moved to `center` (local frame); centroid is
  // `center` itself.
  void SetOrientedBox(float halfWidth, float halfHeight, Vec2 center, float angle);
  // Two-vertex polygon a, b with centroid their midpoint. normals[0] is the unit right
  // perpendicular of b - a and normals[1] its negation; for |b - a| below kEpsilon both stay
  // unnormalised (zero for a == b).
  void SetSegment(Vec2 a, Vec2 b);
  // Counter-clockwise convex hull of points[0 .. min(pointCount, kMaxPolygonVertices)); later
  // points are ignored. A point whose squared distance to an earlier kept point is below
  // kWeldToleranceSq is dropped. vertices[0] is the kept point of largest x (of those, smallest
  // y); points inside the hull or inside an edge are no vertices. Fewer than three (kept) points
  // give SetBox(1, 1); collinear points give the two-vertex polygon from that start point to the
  // other extreme, with their midpoint as centroid. Input whose hull walk does not close within
  // kMaxPolygonVertices vertices (only possible when rounding or NaN defeats the orientation
  // tests) also gives SetBox(1, 1). `points` may alias `vertices`.
  void SetConvexHull(const Vec2* points, int32_t pointCount);

  Shape* Clone(SmallBlockAllocator* allocator) const override;  // See Shape::Clone.
  int32_t ChildCount() const override;                          // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;  // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;  // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 centroid;                       // centroid of the area, local frame
  Vec2 vertices[kMaxPolygonVertices];  // local frame; the first count form the polygon
  Vec2 normals[kMaxPolygonVertices];   // normals[i]: outward unit normal of edge i
  int32_t count;                       // vertices in use
};

// Centroid of the area of the counter-clockwise polygon vertices[0 .. count), count >= 1. Where
// the fan integration gives no finite 1 / area or a centroid outside the box of the vertices (an
// area zero up to rounding), the answer is the average of the vertices, the midpoint for two. It
// forms no second moment, so where only the inertia test of ComputeMassProperties fails, it keeps
// the integrated centroid while ComputeMassProperties answers the vertex average.
[[nodiscard]] Vec2 ComputePolygonCentroid(const Vec2* vertices, int32_t count);

}  // namespace planar
