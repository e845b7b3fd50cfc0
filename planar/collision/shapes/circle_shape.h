// CircleShape: a solid disc given by a local centre and the shape radius. Its radius is its whole
// size: no circle operation reads shapeSkin.
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

class CircleShape final : public Shape {
 public:
  // type Circle, radius 0, center (0, 0).
  CircleShape();

  // See Shape::Clone.
  Shape* Clone(SmallBlockAllocator* allocator) const override;
  // See Shape::ChildCount.
  int32_t ChildCount() const override;
  // See Shape::ContainsPoint.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;
  // See Shape::RayCast.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;
  // See Shape::ComputeBounds.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;
  // See Shape::ComputeMassProperties.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 center;  // centre of the disc, local frame
};

}  // namespace planar
