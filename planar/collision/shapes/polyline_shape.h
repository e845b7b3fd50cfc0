// PolylineShape: a run of segments through an owned vertex array, open or closed into a loop.
// Each segment is a child; child queries treat it as a SegmentShape with the polyline's radius.
#pragma once

#include "planar/collision/shapes/segment_shape.h"
#include "planar/collision/shapes/shape.h"

namespace planar {

class PolylineShape : public Shape {
 public:
  // type Polyline, radius = shapeSkin as read now, no vertices.
  PolylineShape();
  // Returns the vertex array through FreeMemory.
  ~PolylineShape() override;
  // Not copyable: Clone makes a deep copy.
  PolylineShape(const PolylineShape&) = delete;
  PolylineShape& operator=(const PolylineShape&) = delete;

  void MakeLoop(const Vec2* points, int32_t n);
  void MakeOpen(const Vec2* points, int32_t n);
  void GetChildSegment(SegmentShape* segment, int32_t index) const;

  Shape* Clone(SmallBlockAllocator* allocator) const override;       // See Shape::Clone.
  int32_t ChildCount() const override;                                // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;                   // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;             // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2* vertices;  // owned, local frame; null while empty
  int32_t count;
  Vec2 prevVertex;
  Vec2 nextVertex;
  bool hasPrevVertex;
  bool hasNextVertex;
};

}  // namespace planar
