// CapsuleShape: a core segment start-end in the local frame thickened on every side by the full
// shape radius. The rounded ray casts of segments, polyline children and polygons share its point
// test and world-frame cast (internal/capsule_ray_cast.h); segments and polyline children build a
// local capsule for their bounds.
#pragma once

#include <cstddef>

#include "planar/collision/shapes/shape.h"

namespace planar {

class CapsuleShape final : public Shape {
 public:
  // type Capsule, radius = shapeSkin as read now, start = end = (0, 0).
  CapsuleShape();

  // The set-up routines write radius, start and end only.
  // Core of `length` centred on the origin along the local y axis: start (0, -length/2), end
  // (0, length/2).
  void SetLength(float radius, float length);
  // The core of SetLength turned by `angle` (radians, counter-clockwise) and moved to `center`.
  void SetOriented(float radius, float length, Vec2 center, float angle);
  // Core from `start` to `end`, local frame.
  void SetEndpoints(float radius, Vec2 start, Vec2 end);

  // See Shape::Clone.
  [[nodiscard]] Shape* Clone(SmallBlockAllocator* allocator) const override;
  // One: the capsule is a single convex piece and ignores child indices.
  [[nodiscard]] int32_t ChildCount() const override;
  // See Shape::ContainsPoint. Inside means within `radius` of the core, boundary included.
  [[nodiscard]] bool ContainsPoint(const Transform& transform, Vec2 point) const override;
  // See Shape::RayCast. A ray that starts inside or on the surface misses. `childIndex` is ignored.
  bool RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
               int32_t childIndex) const override;
  // See Shape::ComputeBounds. Always the box of the full radius; `childIndex` and
  // `includeMargin` are ignored.
  void ComputeBounds(Aabb* box, const Transform& transform, int32_t childIndex,
                     bool includeMargin) const override;
  // See Shape::ComputeMassProperties. The centre is the core's midpoint.
  void ComputeMassProperties(MassProperties* properties, float density) const override;

  Vec2 start;  // first end of the core, local frame
  Vec2 end;    // second end of the core, local frame; directly follows `start`
};

// The distance routine reads start and end as an array of two Vec2.
#if defined(__GNUC__)
#pragma GCC diagnostic push
// offsetof on a class with virtual functions is conditionally supported; GCC and Clang support it
// for classes without virtual bases, and GCC warns that it is only conditionally supported.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(CapsuleShape, end) == offsetof(CapsuleShape, start) + sizeof(Vec2),
              "CapsuleShape::end must directly follow CapsuleShape::start");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace planar
