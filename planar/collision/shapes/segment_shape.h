// SegmentShape: a straight piece start-end in the local frame, optionally with neighbour
// vertices. Thin (radius <= shapeSkin) it is cast against as the bare piece; rounded, as a capsule
// of radius (radius - shapeSkin).
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

class SegmentShape : public Shape {
 public:
  // type Segment, radius = shapeSkin as read now, no neighbours.
  SegmentShape();

  Shape* Clone(SmallBlockAllocator* allocator) const override;       // See Shape::Clone.
  int32_t ChildCount() const override;                                // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;                   // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;             // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 start;
  Vec2 end;
  Vec2 prevVertex;  // neighbour before start; meaningful only when hasPrevVertex
  Vec2 nextVertex;  // neighbour after end; meaningful only when hasNextVertex
  bool hasPrevVertex;
  bool hasNextVertex;
};

}  // namespace planar
