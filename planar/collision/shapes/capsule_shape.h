// CapsuleShape: a core segment start-end in the local frame thickened on every side by the full
// shape radius. Also the stack-built helper behind the rounded ray casts of segments, polylines
// and polygons.
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

class CapsuleShape : public Shape {
 public:
  // type Capsule, radius = shapeSkin as read now, start = end = (0, 0).
  CapsuleShape();

  // Core of `length` centred on the origin along the local y axis.
  void SetLength(float radius, float length);
  // Core of `length` centred on `center`, turned by `angle` (radians) from the local y axis.
  void SetOriented(float radius, float length, Vec2 center, float angle);
  // Core from `start` to `end`, local frame.
  void SetEndpoints(float radius, Vec2 start, Vec2 end);

  Shape* Clone(SmallBlockAllocator* allocator) const override;       // See Shape::Clone.
  int32_t ChildCount() const override;                                // See Shape::ChildCount.
  bool ContainsPoint(const Transform& transform, Vec2 point) const override;  // See Shape.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;                   // See Shape::RayCast.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;             // See Shape::ComputeBounds.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 start;  // first end of the core, local frame
  Vec2 end;    // second end of the core, local frame; directly follows `start`
};

}  // namespace planar
