// The capsule's point test and ray cast split at the frame change, so that the rounded casts of
// segments, polylines and polygons can carry the ray's start and their vertices between frames
// once and still give exactly the answers of a CapsuleShape built over each piece.
#pragma once

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar::internal {

// CapsuleShape::ContainsPoint on a point already in the capsule's local frame: true when `local`
// lies within `radius` of the core from `start` to `end`, boundary included; NaN is outside.
[[nodiscard]] inline bool CapsuleContainsLocalPoint(Vec2 local, Vec2 start, Vec2 end,
                                                    float radius) {
  const Vec2 nearest = NearestPointOnSegment(local, start, end);
  const Vec2 d = nearest - local;
  // Written so that a NaN distance compares false: outside.
  return radius * radius >= d.x * d.x + d.y * d.y;
}

// CapsuleShape::RayCast after its start test, all in the world frame: the ray of `input`, whose
// start lies outside the capsule, against the capsule of `radius` around the core from
// `worldStart` to `worldEnd` (the world images of the capsule's start and end). True on a hit,
// with the world normal and the fraction in `hit`; `hit` is left untouched on a miss. Defined in
// capsule_shape.cc beside CapsuleShape::RayCast, which it completes.
bool RayCastOutsideCapsule(RayHit* hit, const RayInput& input, Vec2 worldStart, Vec2 worldEnd,
                           float radius);

}  // namespace planar::internal
