// PolygonShape: a convex polygon of at most kMaxPolygonVertices counter-clockwise vertices with
// outward unit edge normals and the centroid of its area. With radius above shapeSkin its point
// test and ray cast treat it as rounded by (radius - shapeSkin).
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

inline constexpr int32_t kMaxPolygonVertices = 8;

class PolygonShape : public Shape {
 public:
  // type Polygon, radius = shapeSkin as read now, count 0, centroid (0, 0).
  PolygonShape();
  PolygonShape(const PolygonShape& source);
  // Copies type, radius, centroid, every entry of vertices and normals, and count.
  PolygonShape& operator=(const PolygonShape& source);

  void SetBox(float halfWidth, float halfHeight);
  void SetOrientedBox(float halfWidth, float halfHeight, Vec2 center, float angle);
  void SetSegment(Vec2 a, Vec2 b);
  void SetConvexHull(const Vec2* points, int32_t pointCount);

  Shape* Clone(SmallBlockAllocator* allocator) const override;       // See Shape::Clone.
  int32_t ChildCount() const override;                                // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;                   // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;             // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 centroid;
  Vec2 vertices[kMaxPolygonVertices];
  Vec2 normals[kMaxPolygonVertices];
  int32_t count;
};

// Centroid of the area of the counter-clockwise polygon vertices[0..count).
[[nodiscard]] Vec2 ComputePolygonCentroid(const Vec2* vertices, int32_t count);

}  // namespace planar
