#include "planar/collision/shapes/circle_shape.h"

#include <new>

#include "planar/collision/shapes/internal/hit_checks.h"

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
  const Vec2 worldCenter = transform.Apply(center);
  const Vec2 s = input.from - worldCenter;
  const float b = s.x * s.x + s.y * s.y - radius * radius;

  const Vec2 d = input.to - input.from;
  const float c = d.x * s.x + d.y * s.y;
  const float rr = d.x * d.x + d.y * d.y;
  const float sigma = c * c - rr * b;

  // The line misses the circle, or the ray is too short to have a direction.
  if (sigma < 0.0f || rr < kEpsilon) {
    return false;
  }

  // Parameter of the nearer crossing, scaled by rr. A start strictly inside gives a < 0: no hit.
  // Both bounds are inclusive and written so that a NaN crossing (NaN or overflowing input) or a
  // NaN maxFraction is a miss.
  const float a = -(c + std::sqrt(sigma));
  if (!(a >= 0.0f) || !(a <= input.maxFraction * rr)) {
    return false;
  }

  const float fraction = a / rr;
  Vec2 normal = {d.x * fraction + s.x, d.y * fraction + s.y};
  if (!internal::FractionWithinRay(fraction, input.maxFraction) ||
      !internal::NormalizeHitNormal(&normal)) {
    return false;
  }
  hit->fraction = fraction;
  hit->normal = normal;
  return true;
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
