#include "planar/collision/shapes/segment_shape.h"

#include <new>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/internal/capsule_ray_cast.h"
#include "planar/collision/shapes/internal/thin_ray_cast.h"
#include "planar/common/settings.h"

namespace planar {

// start and end are zeroed as well, so that a segment is never read (or cloned) uninitialised.
SegmentShape::SegmentShape()
    : Shape(ShapeType::Segment, shapeSkin),
      start{0.0f, 0.0f},
      end{0.0f, 0.0f},
      prevVertex{0.0f, 0.0f},
      nextVertex{0.0f, 0.0f},
      hasPrevVertex(false),
      hasNextVertex(false) {}

Shape* SegmentShape::Clone(SmallBlockAllocator* allocator) const {
  return new (allocator->Allocate(static_cast<int32_t>(sizeof(SegmentShape)))) SegmentShape(*this);
}

// A segment is a single piece.
int32_t SegmentShape::ChildCount() const {
  return 1;
}

bool SegmentShape::ContainsPoint(const Transform& transform, Vec2 point) const {
  const Vec2 local = transform.ApplyInverse(point);
  const Vec2 nearest = NearestPointOnSegment(local, start, end);
  const Vec2 d = nearest - local;
  // Written so that a NaN distance compares false: outside.
  return radius * radius >= d.x * d.x + d.y * d.y;
}

bool SegmentShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                           int32_t /*childIndex*/) const {
  const float skin = shapeSkin;
  if (radius <= skin) {
    // Thin: the bare piece, crossed from either side, in the local frame. Positions along the ray
    // are the same in both frames, so the fraction needs no conversion.
    return internal::ThinPieceRayCast(hit, input, transform, start, end);
  }

  // Rounded: the capsule of the rounding beyond the skin around the piece, cast exactly as
  // CapsuleShape::RayCast casts it, with its start test made directly.
  const float rounding = radius - skin;
  if (internal::CapsuleContainsLocalPoint(transform.ApplyInverse(input.from), start, end,
                                          rounding)) {
    return false;
  }
  return internal::RayCastOutsideCapsule(hit, input, transform.Apply(start), transform.Apply(end),
                                         rounding);
}

void SegmentShape::ComputeBounds(Aabb* box, const Transform& transform, int32_t /*childIndex*/,
                                 bool includeMargin) const {
  // The box of a stack capsule over the piece that carries the margin as its radius.
  CapsuleShape capsule;
  capsule.SetEndpoints(includeMargin ? BoundsMargin() : 0.0f, start, end);
  capsule.ComputeBounds(box, transform, 0, false);
}

void SegmentShape::ComputeMassProperties(MassProperties* properties, float /*density*/) const {
  properties->mass = 0.0f;
  properties->center = {(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
  properties->inertia = 0.0f;
  properties->area = 0.0f;
}

}  // namespace planar
