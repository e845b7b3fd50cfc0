/*
 * Defines the two out-of-line geometry routines: a clamped projection onto a segment and a body's
 * pose at a fraction of its sweep.
 */
#include "planar/common/geometry.h"

namespace planar {

Vec2 NearestPointOnSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 e = b - a;
  const float lengthSq = e.x * e.x + e.y * e.y;
  if (lengthSq < kEpsilonSq) {
    return a;
  }
  float t = ((p.x - a.x) * e.x + (p.y - a.y) * e.y) / lengthSq;
  // Upper bound first: a NaN parameter falls through both tests unchanged.
  if (t >= 1.0f) {
    t = 1.0f;
  } else if (t < 0.0f) {
    t = 0.0f;
  }
  return {a.x + e.x * t, a.y + e.y * t};
}

void MotionSweep::TransformAt(Transform* transform, float beta) const {
  // Weighting both ends, rather than adding a scaled difference to the start, makes beta 0 and 1
  // give the start and end poses exactly.
  const float alpha = 1.0f - beta;
  const Vec2 center = {alpha * startCenter.x + beta * endCenter.x,
                       alpha * startCenter.y + beta * endCenter.y};
  const float angle = alpha * startAngle + beta * endAngle;
  transform->rotation = Rotation::FromAngle(angle);
  const Rotation& q = transform->rotation;
  // Subtracting the rotated localCenter puts localCenter's world image on the interpolated centre.
  transform->position = {center.x - (q.cosine * localCenter.x - q.sine * localCenter.y),
                         center.y - (q.sine * localCenter.x + q.cosine * localCenter.y)};
}

}  // namespace planar
