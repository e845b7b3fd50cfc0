// The ray cast of a thin piece: the thin segment's (and so the thin polyline child's), and the
// thin two-vertex polygon's, which is the segment between its vertices.
#pragma once

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar::internal {

// The world ray of `input` against the bare piece from `start` to `end`, local to `transform`,
// crossed from either side: RayVsSegmentTwoSided on the ray taken into the local frame, a crossing
// beyond input.maxFraction (or any crossing when maxFraction is NaN) counted as a miss. On a hit
// `hit` gets the fraction and the piece's unit normal facing the ray's start, turned into the
// world, and the result is true; on a miss `hit` is left untouched. Defined in ray_segment.cc, out
// of line, so that the casts of other polygons do not carry its code.
bool ThinPieceRayCast(RayHit* hit, const RayInput& input, const Transform& transform, Vec2 start,
                      Vec2 end);

}  // namespace planar::internal
