#include "planar/collision/shapes/capsule_shape.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "planar/collision/shapes/internal/capsule_ray_cast.h"
#include "planar/collision/shapes/internal/disc_entry.h"
#include "planar/collision/shapes/ray_segment.h"
#include "planar/common/settings.h"

namespace planar {

namespace {

constexpr float kPi = 3.14159265359f;
// Share of the squared core length in the caps' inertia per unit of their mass. The two half discs
// are taken to sit at the ends of the core, half the core length from its middle: (L/2)^2 = L^2/4.
constexpr float kCapsuleCapShiftFactor = 0.25f;
// Divisor of the core rectangle's moment about its middle, mass * (side^2 + side^2) / 12.
constexpr float kCapsuleCoreInertiaDivisor = 12.0f;

// CapsuleShape::RayCast after its start test, in the world frame; see RayCastOutsideCapsule.
inline bool CastFromOutside(RayHit* hit, const RayInput& input, Vec2 w1, Vec2 w2, float radius) {
  const Vec2 from = input.from;
  const Vec2 e = w2 - w1;
  // |e| times the signed distance of `from` from the core's line, positive on the side that
  // RightPerpendicular(e) points to.
  const float scaledStartDistance = e.x * (w1.y - from.y) - e.y * (w1.x - from.x);

  // The flat side facing the start, tried only when the start lies farther than the radius from
  // the core's line. Compared in squares: no root unless the side is tried.
  const float radiusSq = radius * radius;
  const float coreLengthSq = e.x * e.x + e.y * e.y;
  if (radiusSq * coreLengthSq < scaledStartDistance * scaledStartDistance) {
    const float scale = radius / std::sqrt(coreLengthSq);
    const Vec2 offset = {e.y * scale, -(e.x * scale)};
    // Ordered so that RightPerpendicular(b - a) points toward the start.
    const Vec2 a = scaledStartDistance < 0.0f ? w2 - offset : w1 + offset;
    const Vec2 b = scaledStartDistance < 0.0f ? w1 - offset : w2 + offset;
    if (RayVsSegmentOneSided(hit, input, a, b)) {
      return true;
    }
  }

  // The end caps, the one whose centre is nearer the start first (on equal distances the cap of
  // `start`).
  const Vec2 d = input.to - from;
  const float rr = d.x * d.x + d.y * d.y;
  if (rr < kEpsilon) {
    return false;
  }
  const bool endCapFirst = (w1 - from).LengthSquared() > (w2 - from).LengthSquared();
  const internal::DiscApproach first =
      internal::ApproachDisc(endCapFirst ? w2 : w1, from, d, radiusSq);
  const internal::DiscApproach second =
      internal::ApproachDisc(endCapFirst ? w1 : w2, from, d, radiusSq);
  const float maxEntry = rr * input.maxFraction;

  float firstEntry;
  float firstFraction;
  float secondEntry;
  float secondFraction;
  if (!internal::EnterDisc(first, d, rr, radiusSq, maxEntry, input.maxFraction, &firstEntry,
                           &firstFraction)) {
    if (!internal::EnterDisc(second, d, rr, radiusSq, maxEntry, input.maxFraction, &secondEntry,
                             &secondFraction)) {
      return false;
    }
    return internal::WriteDiscHit(hit, second, d, secondFraction);
  }

  // With a short core and a large radius the ray can enter the farther cap first, and the nearer
  // cap's entry then lies inside the capsule. So when both caps are entered, the second cap wins
  // only with a strictly smaller fraction; on an exact tie the cap tried first is kept.
  //
  // The second cap's discriminant and root are skipped when its entry cannot come out below
  // firstEntry. Only a start outside the second disc, heading in, needs the test: otherwise the cap
  // is either missed, or entered at 0 with no root to save. Its entry is then max(round(A - r), 0),
  // with A = -second.along (exact), sigma its discriminant and r the rounded sqrt(sigma). The test
  // uses the bound sigma <= bound = round(rr * radiusSq), which holds for any ray against any disc
  // of this radius (see DiscDiscriminant), instead of sigma itself. Each step rests on one
  // property: rounding to nearest never reverses an order, x <= y giving round(x) <= round(y), and
  // a float rounds to itself.
  // 1. gap = A - firstEntry, rounded, is positive and gap * gap rounds above bound, so above
  //    sigma. Were the exact gap^2 at most sigma (a float), its rounding could not exceed sigma; so
  //    gap^2 > sigma, the exact sqrt(sigma) lies below gap, and r, its rounding, is at most gap.
  //    (A negative or NaN sigma misses the cap anyway.)
  // 2. From r <= gap, A - r >= A - gap exactly, so round(A - r) >= round(A - gap).
  // 3. round(A - gap) >= firstEntry is the third test. Exactly it would be an identity; it can
  //    fail only where gap itself was rounded up.
  // 4. Raising a negative entry to 0 only raises it, and firstEntry is at least 0.
  // So the second entry is at least firstEntry, and its quotient by rr at least firstFraction
  // (the same property once more): the second cap cannot win, and its entry is not needed. Up to
  // rounding, the test passes wherever the second cap's centre lies, along the ray, more than the
  // radius beyond the first entry.
  const float gap = -second.along - firstEntry;
  const bool secondCannotBeEarlier = internal::StartsOutsideHeadingIn(second) && gap > 0.0f &&
                                     gap * gap > rr * radiusSq && -second.along - gap >= firstEntry;
  if (!secondCannotBeEarlier &&
      internal::EnterDisc(second, d, rr, radiusSq, maxEntry, input.maxFraction, &secondEntry,
                          &secondFraction) &&
      secondFraction < firstFraction) {
    return internal::WriteDiscHit(hit, second, d, secondFraction);
  }
  return internal::WriteDiscHit(hit, first, d, firstFraction);
}

}  // namespace

CapsuleShape::CapsuleShape()
    : Shape(ShapeType::Capsule, shapeSkin), start{0.0f, 0.0f}, end{0.0f, 0.0f} {}

void CapsuleShape::SetLength(float capsuleRadius, float length) {
  const float halfLength = length * 0.5f;
  radius = capsuleRadius;
  start = {0.0f, -halfLength};
  end = {0.0f, halfLength};
}

void CapsuleShape::SetOriented(float capsuleRadius, float length, Vec2 center, float angle) {
  const float halfLength = length * 0.5f;
  const Rotation rotation = Rotation::FromAngle(angle);
  radius = capsuleRadius;
  start = {center.x + rotation.sine * halfLength, center.y - rotation.cosine * halfLength};
  end = {center.x - rotation.sine * halfLength, center.y + rotation.cosine * halfLength};
}

void CapsuleShape::SetEndpoints(float capsuleRadius, Vec2 coreStart, Vec2 coreEnd) {
  radius = capsuleRadius;
  start = coreStart;
  end = coreEnd;
}

Shape* CapsuleShape::Clone(SmallBlockAllocator* allocator) const {
  return new (allocator->Allocate(static_cast<int32_t>(sizeof(CapsuleShape)))) CapsuleShape(*this);
}

// A capsule is a single piece.
int32_t CapsuleShape::ChildCount() const {
  return 1;
}

bool CapsuleShape::ContainsPoint(const Transform& transform, Vec2 point) const {
  return internal::CapsuleContainsLocalPoint(transform.ApplyInverse(point), start, end, radius);
}

bool CapsuleShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                           int32_t /*childIndex*/) const {
  // A start inside or on the surface misses.
  if (CapsuleShape::ContainsPoint(transform, input.from)) {
    return false;
  }
  const Vec2 coreStart = start;
  const Vec2 coreEnd = end;
  const Vec2 w1 = transform.Apply(coreStart);
  const Vec2 w2 = transform.Apply(coreEnd);
  return CastFromOutside(hit, input, w1, w2, radius);
}

namespace internal {

bool RayCastOutsideCapsule(RayHit* hit, const RayInput& input, Vec2 worldStart, Vec2 worldEnd,
                           float radius) {
  return CastFromOutside(hit, input, worldStart, worldEnd, radius);
}

}  // namespace internal

void CapsuleShape::ComputeBounds(Aabb* box, const Transform& transform, int32_t /*childIndex*/,
                                 bool /*includeMargin*/) const {
  const Vec2 w1 = transform.Apply(start);
  const Vec2 w2 = transform.Apply(end);
  box->lower = {std::min(w1.x, w2.x) - radius, std::min(w1.y, w2.y) - radius};
  box->upper = {std::max(w1.x, w2.x) + radius, std::max(w1.y, w2.y) + radius};
}

void CapsuleShape::ComputeMassProperties(MassProperties* properties, float density) const {
  const float dx = end.x - start.x;
  const float dy = end.y - start.y;
  const float coreLength = std::sqrt(dy * dy + dx * dx);
  const float coreLengthSq = coreLength * coreLength;

  const float capsArea = (radius * kPi) * radius;
  const float coreArea = (radius * coreLength) * 2.0f;
  const float capsMass = capsArea * density;
  const float coreMass = coreArea * density;

  properties->mass = capsMass + coreMass;
  properties->area = capsArea + coreArea;
  properties->center = {(end.x + start.x) * 0.5f, (start.y + end.y) * 0.5f};

  const Vec2 center = properties->center;
  const float capsInertia =
      capsMass * (radius * 0.5f * radius + coreLengthSq * kCapsuleCapShiftFactor);
  const float coreInertia =
      ((radius * radius + coreLengthSq) * coreMass) / kCapsuleCoreInertiaDivisor;
  const float shiftInertia = (center.x * center.x + center.y * center.y) * properties->mass;
  properties->inertia = (capsInertia + coreInertia) + shiftInertia;
}

}  // namespace planar
