// The last checks of every shape ray cast before it reports a hit: a finite fraction no larger
// than maxFraction and a unit normal. Products of huge inputs overflow into infinite or NaN
// fractions and normals, and a normal taken from a tiny piece can be shorter than the length that
// Vec2::Normalize scales; a cast reports no hit where these checks fail.
#pragma once

#include <cfloat>
#include <cmath>

#include "planar/common/geometry.h"

namespace planar::internal {

// True when `fraction` may be reported for a ray of `maxFraction`: at most maxFraction and
// finite; written so that NaN fails. The casts bound their scaled fractions (products with
// maxFraction) and divide afterwards, and the quotient can round one step past maxFraction.
[[nodiscard]] inline bool FractionWithinRay(float fraction, float maxFraction) {
  return fraction <= maxFraction && fraction <= FLT_MAX;
}

// `direction` scaled to unit length, for the vectors that Vec2::Normalize leaves short (length
// below kEpsilon) or loses (squared length beyond the float range): divided first by its larger
// coordinate magnitude, which keeps the direction and brings the length to between 1 and sqrt(2).
// False, with `unit` untouched, when the vector has no direction: zero, infinite or NaN.
[[nodiscard]] inline bool ScaleToUnit(Vec2 direction, Vec2* unit) {
  const float magnitudeX = std::fabs(direction.x);
  const float magnitudeY = std::fabs(direction.y);
  if (!(magnitudeX <= FLT_MAX && magnitudeY <= FLT_MAX)) {
    return false;
  }
  const float largest = magnitudeX < magnitudeY ? magnitudeY : magnitudeX;
  if (!(largest > 0.0f)) {
    return false;
  }
  Vec2 scaled = {direction.x / largest, direction.y / largest};
  scaled.Normalize();
  *unit = scaled;
  return true;
}

// Vec2::Normalize on a hit's normal where it gives a unit vector, ScaleToUnit where it does not.
// False, with `normal` untouched, when the vector has no direction.
[[nodiscard]] inline bool NormalizeHitNormal(Vec2* normal) {
  // The steps of Vec2::Normalize, bit for bit, taken for a length from kEpsilon to the largest
  // float: below, Normalize would leave the vector short; beyond, the squares overflowed. The two
  // comparisons of the range serve both, where Normalize and a test of its result would take three.
  const float length = std::sqrt(normal->x * normal->x + normal->y * normal->y);
  if (length >= kEpsilon && length <= FLT_MAX) {
    const float inverse = 1.0f / length;
    normal->x *= inverse;
    normal->y *= inverse;
    return true;
  }
  return ScaleToUnit(*normal, normal);
}

}  // namespace planar::internal
