// The last checks of every shape ray cast before it reports a hit: a finite fraction no larger
// than maxFraction and a finite normal, of unit length unless shorter than kEpsilon. Products of
// huge inputs overflow into infinite or NaN fractions, and into normals whose squared length
// passes the float range; a cast reports no hit where no such answer can be formed.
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

// `direction` scaled to unit length, for the vectors whose squared length passes the float range
// (Vec2::Normalize would leave them (0, 0) or NaN): divided first by its larger coordinate
// magnitude, which keeps the direction and brings the length to between 1 and sqrt(2). False, with
// `unit` untouched, when the vector has no direction: zero, infinite or NaN.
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

// Vec2::Normalize on a hit's normal, with its rule that a vector shorter than kEpsilon is left as
// it is; ScaleToUnit where the squared length overflowed. False, with `normal` unspecified, when
// the vector gives no direction: zero (a zero radius, or a difference of huge coordinates that
// rounded away), or with an infinite or NaN coordinate.
[[nodiscard]] inline bool NormalizeHitNormal(Vec2* normal) {
  // The steps of Vec2::Normalize, bit for bit, behind one test of the length: a finite length is
  // Normalize's answer; an infinite or NaN one is not.
  const float length = std::sqrt(normal->x * normal->x + normal->y * normal->y);
  if (length <= FLT_MAX) {
    if (length >= kEpsilon) {
      const float inverse = 1.0f / length;
      normal->x *= inverse;
      normal->y *= inverse;
      return true;
    }
    // Short, and left as it is; its squares may underflow, so the coordinates tell zero apart.
    return normal->x != 0.0f || normal->y != 0.0f;
  }
  return ScaleToUnit(*normal, normal);
}

}  // namespace planar::internal
