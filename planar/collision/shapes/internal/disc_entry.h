// The entry of a ray into a disc, shared by the circle's ray cast and the capsule's end caps (and
// so by every rounded kind, whose pieces are cast as capsules).
//
// The entry is taken from the ray's closest approach to the centre. With s = from - centre,
// d = to - from, rr = |d|^2 and c = Dot(s, d), the closest point of the ray's line to the centre is
// h = s + t_c * d at t_c = -c / rr, and the entry's scaled discriminant is
// sigma = rr * (r^2 - |h|^2). Since h is perpendicular to d, rr * |h|^2 = Cross(s, d)^2 exactly,
// so sigma is formed as rr * r^2 - Cross(s, d)^2, with no division. The expanded form
// c^2 - rr * (|s|^2 - r^2) subtracts two values of about rr * |s|^2 and loses r^2 - |h|^2 to
// cancellation once |s| is large against r; here the only loss is the rounding of the cross
// product, a few units of rounding of |s| |d|. The nearer crossing, scaled by rr, is then
// a = -(c + sqrt(sigma)), and its fraction a / rr.
//
// Accuracy. Take u = 2^-24, the float inputs from, to, centre and r as exact, L the exact distance
// from `from` to the entry and eta = |h| exactly. Where eta <= r/2, |s| >= 1.01 r, the largest
// coordinate magnitude M (of from, to, centre and r) is at most 2^14 r and at most 2^30 (so that
// rr * r^2, a product of four of them, stays finite), the first-order error terms are:
// - s and d round with relative errors of u; c lies within 4u |s| |d| of Dot(s, d).
// - Cross(s, d) lies within 4u |s| |d| of |d| eta: |h| is effectively known within 4u |s|, at
//   most 0.004 r over the range above, which keeps r^2 - |h|^2 above 0.74 r^2.
// - sigma / rr = r^2 - |h|^2 lies within 4u r^2 + 2.1 r (4u |s|); its root, of at least 0.86 r,
//   within 2.5u r + 4.9u |s|, plus 2u r from rounding the root itself.
// - a lies within 4u |s| |d| (from c) plus |d| times the root's error plus u |a|; the quotient by
//   rr adds 5u of the fraction.
// Together the entry point lies within u * (12 |s| + 7 r + 6 L) of the exact entry along the ray,
// and the fraction within that over |d|: with |s| <= 2 sqrt(2) M, at most 41 units of rounding of
// M over |d| plus 6 of the fraction. Seeded rays over distances of 10 to 10,000 and radii of 0.01
// to 1 stay below a third of it. Nearer tangency the root magnifies the error of |h|, as it would
// any change of the inputs of that size.
#pragma once

#include <cfloat>
#include <cmath>

#include "planar/collision/shapes/internal/hit_checks.h"
#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar::internal {

// Where the ray starts against one disc, and what the entry needs of it.
struct DiscApproach {
  Vec2 offset;        // from - centre
  float along;        // Dot(offset, d): negative when the ray heads toward the centre
  float startExcess;  // |offset|^2 - radiusSq: positive outside, 0 on the circle, negative inside
};

// The ray from `from` along `d` against the disc around `centre` whose squared radius is
// `radiusSq` (radius * radius). The start counts as inside exactly where the circle's point test
// says so: |offset|^2 against radiusSq, rounded as there.
[[nodiscard]] inline DiscApproach ApproachDisc(Vec2 centre, Vec2 from, Vec2 d, float radiusSq) {
  const Vec2 s = from - centre;
  return {s, d.x * s.x + d.y * s.y, s.x * s.x + s.y * s.y - radiusSq};
}

// True when the start lies outside the disc and the ray heads toward its centre: the case whose
// entry needs the discriminant. False for NaN.
[[nodiscard]] inline bool StartsOutsideHeadingIn(const DiscApproach& approach) {
  return approach.startExcess > 0.0f && approach.along < 0.0f;
}

// The entry's scaled discriminant rr * (r^2 - |h|^2), as rr * r^2 - Cross(s, d)^2 (see the top of
// this file); negative when the ray's line misses the disc. It never exceeds round(rr * radiusSq):
// the square subtracted is not negative, and rounding never reverses an order.
[[nodiscard]] inline float DiscDiscriminant(const DiscApproach& approach, Vec2 d, float rr,
                                            float radiusSq) {
  const float cross = approach.offset.x * d.y - approach.offset.y * d.x;
  return rr * radiusSq - cross * cross;
}

// The entry into the disc, scaled by rr and as a fraction of the ray, when the scaled entry lies in
// [0, maxEntry] (maxEntry = rr * maxFraction) and the fraction may be reported: the quotient can
// round past maxFraction. Written so that a NaN operand misses.
//
// From outside the entry is -(along + sqrt(sigma)), raised to 0 where it rounds below: exactly,
// sqrt(sigma) < -along whenever the start lies outside, since along^2 - sigma = rr * (|s|^2 - r^2),
// so a negative value can only come of rounding for a start within rounding of the circle. Raising
// it keeps that start's entry, at 0, where dropping it would send a capsule on to its other cap.
[[nodiscard]] inline bool EnterDisc(const DiscApproach& approach, Vec2 d, float rr, float radiusSq,
                                    float maxEntry, float maxFraction, float* entry,
                                    float* fraction) {
  // A disc whose squared radius is zero (or rounds to zero) has no surface to enter and no normal
  // to give. Written so that NaN misses.
  if (!(radiusSq > 0.0f)) {
    return false;
  }
  float scaledEntry = 0.0f;
  if (StartsOutsideHeadingIn(approach)) {
    const float sigma = DiscDiscriminant(approach, d, rr, radiusSq);
    // A discriminant that overflowed gives no entry (and raising its -infinity to 0 would invent
    // one).
    if (!(sigma >= 0.0f && sigma <= FLT_MAX)) {
      return false;
    }
    scaledEntry = -(approach.along + std::sqrt(sigma));
    if (scaledEntry < 0.0f) {
      scaledEntry = 0.0f;
    }
  } else if (!(approach.startExcess == 0.0f && approach.along <= 0.0f)) {
    // Not a start on the circle heading in (or along it), which enters at once: the start lies
    // inside, or the ray heads away, or a value is NaN.
    return false;
  }
  if (!(scaledEntry <= maxEntry)) {
    return false;
  }
  const float entryFraction = scaledEntry / rr;
  if (!FractionWithinRay(entryFraction, maxFraction)) {
    return false;
  }
  *entry = scaledEntry;
  *fraction = entryFraction;
  return true;
}

// Writes the hit on the disc at `fraction`, whose normal is the hit point less the centre; false,
// with `hit` untouched, when that vector has no direction.
[[nodiscard]] inline bool WriteDiscHit(RayHit* hit, const DiscApproach& approach, Vec2 d,
                                       float fraction) {
  Vec2 normal = {d.x * fraction + approach.offset.x, d.y * fraction + approach.offset.y};
  if (!NormalizeHitNormal(&normal)) {
    return false;
  }
  hit->fraction = fraction;
  hit->normal = normal;
  return true;
}

}  // namespace planar::internal
