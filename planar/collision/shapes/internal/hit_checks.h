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
  const Vec2 given = *normal;
  // Normalize returns the length it divided by, 0 for a short vector it left as it is, and an
  // infinite or NaN length after dividing by it: only then is its answer not the one kept.
  const float length = normal->Normalize();
  if (length <= FLT_MAX) {
    // A short vector's squares may underflow to zero, so its coordinates tell zero apart.
    return length > 0.0f || given.x != 0.0f || given.y != 0.0f;
  }
  return ScaleToUnit(given, normal);
}

}  // namespace planar::internal
