#include "planar/collision/shapes/ray_segment.h"

#include <cfloat>

#include "planar/collision/shapes/internal/hit_checks.h"
#include "planar/collision/shapes/internal/thin_ray_cast.h"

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

  // The ray's start and end against the segment's line, measured with the segment's own edge e:
  // the start's height above the line and the ray's approach to it, each times |e|. Their
  // products are about the distance times |e|, so they keep their precision however far away the
  // start lies, where measures taken from the start to both segment points (products about the
  // squared distance) would cancel. The quotient is the crossing's position along p1-p2, and the
  // start and end lie strictly on opposite sides exactly when it lies strictly between 0 and 1:
  // a start on the line gives 0, an end on it 1, a ray along it 0 / 0, a ray parallel to it a
  // division by 0. NaN, and a quotient that overflowed or underflowed, fail the same test.
  const Vec2 e = q2 - q1;
  const float startHeight = Cross(q1 - p1, e);
  const float approach = Cross(p2 - p1, e);
  const float crossing = startHeight / approach;
  if (!(0.0f < crossing && crossing < 1.0f)) {
    return false;
  }

  // The normal faces the start: startHeight is Dot(RightPerpendicular(e), q1 - p1), positive
  // when the start lies on the side RightPerpendicular(e) points away from.
  Vec2 segmentNormal = RightPerpendicular(e);
  if (!internal::NormalizeHitNormal(&segmentNormal)) {
    return false;
  }
  if (startHeight > 0.0f) {
    segmentNormal = -segmentNormal;
  }
  *fraction = crossing;
  *normal = segmentNormal;
  return true;
}

namespace internal {

bool ThinPieceRayCast(RayHit* hit, const RayInput& input, const Transform& transform, Vec2 start,
                      Vec2 end) {
  const Vec2 localFrom = transform.ApplyInverse(input.from);
  const Vec2 localTo = transform.ApplyInverse(input.to);
  Vec2 localNormal;
  float fraction;
  if (!RayVsSegmentTwoSided(localFrom, localTo, start, end, &localNormal, &fraction)) {
    return false;
  }
  // A crossing at maxFraction counts; written so that a NaN fraction misses.
  if (!(fraction <= input.maxFraction)) {
    return false;
  }
  hit->fraction = fraction;
  hit->normal = transform.rotation.Rotate(localNormal);
  return true;
}

}  // namespace internal

}  // namespace planar
