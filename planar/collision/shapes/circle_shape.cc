#include "planar/collision/shapes/circle_shape.h"

#include <new>

#include "planar/collision/shapes/internal/disc_entry.h"

namespace planar {

namespace {
constexpr float kPi = 3.14159265359f;
}  // namespace

CircleShape::CircleShape() : Shape(ShapeType::Circle, 0.0f), center{0.0f, 0.0f} {}

Shape* CircleShape::Clone(SmallBlockAllocator* allocator) const {
  return new (allocator->Allocate(static_cast<int32_t>(sizeof(CircleShape)))) CircleShape(*this);
}

// A circle is a single piece.
int32_t CircleShape::ChildCount() const {
  return 1;
}

bool CircleShape::ContainsPoint(const Transform& transform, Vec2 point) const {
  const Vec2 worldCenter = transform.Apply(center);
  const Vec2 d = point - worldCenter;
  // Written so that a NaN distance compares false: outside.
  return radius * radius >= d.x * d.x + d.y * d.y;
}

bool CircleShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                          int32_t /*childIndex*/) const {
  const Vec2 d = input.to - input.from;
  const float rr = d.x * d.x + d.y * d.y;
  // Too short to have a direction; written so that a NaN length goes on, to miss below.
  if (rr < kEpsilon) {
    return false;
  }
  // A start strictly inside misses; a start on the circle heading in hits at fraction 0; both
  // bounds are inclusive, and NaN misses (see disc_entry.h).
  const float radiusSq = radius * radius;
  const internal::DiscApproach approach =
      internal::ApproachDisc(transform.Apply(center), input.from, d, radiusSq);
  float entry;
  float fraction;
  if (!internal::EnterDisc(approach, d, rr, radiusSq, input.maxFraction * rr, input.maxFraction,
                           &entry, &fraction)) {
    return false;
  }
  return internal::WriteDiscHit(hit, approach, d, fraction);
}

void CircleShape::ComputeBounds(Aabb* box, const Transform& transform, int32_t /*childIndex*/,
                                bool /*includeMargin*/) const {
  const Vec2 worldCenter = transform.Apply(center);
  box->lower = {worldCenter.x - radius, worldCenter.y - radius};
  box->upper = {worldCenter.x + radius, worldCenter.y + radius};
}

void CircleShape::ComputeMassProperties(MassProperties* properties, float density) const {
  const float area = (radius * kPi) * radius;
  properties->mass = area * density;
  properties->center = center;
  properties->inertia =
      properties->mass * ((center.x * center.x + center.y * center.y) + (radius * 0.5f) * radius);
  properties->area = area;
}

}  // namespace planar
