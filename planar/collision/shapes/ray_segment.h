// Ray-against-segment tests shared by the segment, capsule and polygon ray casts.
#pragma once

#include "planar/collision/shapes/shape.h"

namespace planar {

// One-sided test of `input` against the segment a-b; writes `hit` only on a hit.
bool RayVsSegmentOneSided(RayHit* hit, const RayInput& input, Vec2 a, Vec2 b);
// Two-sided crossing of the ray p1-p2 with the segment q1-q2; writes the outputs only on a hit.
bool RayVsSegmentTwoSided(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2, Vec2* normal, float* fraction);

}  // namespace planar
