#include "planar/collision/shapes/ray_segment.h"

#include <cfloat>
#include <cmath>

#include "planar/collision/shapes/internal/hit_checks.h"

namespace planar {

bool RayVsSegmentOneSided(RayHit* hit, const RayInput& input, Vec2 a, Vec2 b) {
  const Vec2 e = b - a;
  Vec2 normal = RightPerpendicular(e);
  const Vec2 r = input.to - input.from;

  // Every test below is written so that a NaN operand fails it: a miss. An approach value that
  // overflowed (ray and segment lengths whose product passes the float range) leaves no fraction.
  const float approach = -Dot(r, normal);
  if (!(approach > kRaySegmentSlop && approach <= FLT_MAX)) {
    return false;
  }

  // Height of the start above the line, times |e|: on the front side or on the line, and the line
  // reached no later than maxFraction.
  const Vec2 s = input.from - a;
  const float height = Dot(s, normal);
  if (!(0.0f <= height && height <= approach * input.maxFraction)) {
    return false;
  }

  // Position of the crossing along a-b, times the approach value.
  const float position = Cross(s, r);
  if (!(approach * kRaySegmentLowerFactor <= position &&
        position <= approach * kRaySegmentUpperFactor)) {
    return false;
  }

  const float fraction = height / approach;
  if (!internal::FractionWithinRay(fraction, input.maxFraction) ||
      !internal::NormalizeHitNormal(&normal)) {
    return false;
  }
  hit->normal = normal;
  hit->fraction = fraction;
  return true;
}

bool RayVsSegmentTwoSided(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2, Vec2* normal, float* fraction) {
  // Twice the signed areas of p1, p2 with each segment point: the segment points' sides of the
  // ray's line. Both strictly on one side is a miss. The sides are compared by sign, not by the
  // sign of a product, which underflows to 0 for tiny measures; a NaN measure fails both forms.
  const float areaQ1 = Cross(p1 - q1, p2 - q1);
  const float areaQ2 = Cross(p1 - q2, p2 - q2);
  if (!((areaQ1 <= 0.0f && 0.0f <= areaQ2) || (0.0f <= areaQ1 && areaQ2 <= 0.0f))) {
    return false;
  }

  // The ray's start and end against the segment's line; the end's measure is derived from the
  // three areas above rather than computed afresh. Both must lie strictly on opposite sides.
  const float areaP1 = Cross(q1 - p1, q2 - p1);
  const float areaP2 = (areaP1 + areaQ1) - areaQ2;
  if (!((areaP1 < 0.0f && 0.0f < areaP2) || (0.0f < areaP1 && areaP2 < 0.0f))) {
    return false;
  }

  // The two measures have opposite signs, so the difference adds their magnitudes; where that sum
  // overflows the quotient is no position along the ray.
  const float span = areaP1 - areaP2;
  if (!(std::fabs(span) <= FLT_MAX)) {
    return false;
  }
  const float crossing = areaP1 / span;

  Vec2 segmentNormal = RightPerpendicular(q2 - q1);
  if (!internal::NormalizeHitNormal(&segmentNormal)) {
    return false;
  }
  if (Dot(segmentNormal, q1 - p1) > 0.0f) {
    segmentNormal = -segmentNormal;
  }
  *fraction = crossing;
  *normal = segmentNormal;
  return true;
}

}  // namespace planar
