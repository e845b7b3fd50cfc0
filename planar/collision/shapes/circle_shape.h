// CircleShape: a solid disc given by a local centre and the shape radius. Its radius is its whole
// size: no circle operation reads shapeSkin.
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

class CircleShape : public Shape {
 public:
  // type Circle, radius 0, center (0, 0).
  CircleShape();

  Shape* Clone(SmallBlockAllocator* allocator) const override;       // See Shape::Clone.
  int32_t ChildCount() const override;                                // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;                   // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;             // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 center;  // centre of the disc, local frame
};

}  // namespace planar
