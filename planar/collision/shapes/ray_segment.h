// Ray-against-segment tests shared by the shape ray casts: a one-sided test of a face that looks
// toward the ray (the capsule's flat sides) and a two-sided crossing test of a bare piece (the thin
// segment). Both are pure functions that write their outputs only on a hit.
#pragma once

#include "planar/collision/shapes/shape.h"
#include "planar/common/geometry.h"

namespace planar {

// Least approach value for the one-sided test. The approach value is the product of the ray's and
// the segment's lengths with the sine of their angle (a squared length), so the threshold is the
// square of the length kEpsilon below which a length counts as zero: rays and pieces that short,
// and exactly parallel rays, are refused, while any measurable approach at everyday scales passes.
inline constexpr float kRaySegmentSlop = kEpsilon * kEpsilon;

// Bounds of the accepted crossing position along the segment (0 at a, 1 at b). Widened by four
// float steps beyond the segment so that a crossing rounded just past an end still counts (the
// capsule's caps would not find it again), and no more: a crossing accepted beyond an end of a
// capsule's flat face lies outside the capsule's surface.
inline constexpr float kRaySegmentLowerFactor = -4.0f * kEpsilon;
inline constexpr float kRaySegmentUpperFactor = 1.0f + 4.0f * kEpsilon;

// One-sided test of the ray `input` against the segment a-b, both in the same frame. Only a ray
// that comes from the side RightPerpendicular(b - a) points to (its start on that side or on the
// line) and reaches the line at a fraction of at most input.maxFraction counts; the crossing may
// lie between kRaySegmentLowerFactor and kRaySegmentUpperFactor along a-b. On a hit `hit` gets the
// unit RightPerpendicular(b - a) (left as is when shorter than kEpsilon) and the fraction, finite
// and at most input.maxFraction, and the result is true. On a miss, when any input is NaN, or when
// the arithmetic overflows so that no such answer can be formed, `hit` is left untouched.
bool RayVsSegmentOneSided(RayHit* hit, const RayInput& input, Vec2 a, Vec2 b);

// Two-sided crossing of the ray p1-p2 with the segment q1-q2, all in the same frame. A hit needs
// p1 and p2 strictly on opposite sides of the segment's line and q1, q2 not both strictly on one
// side of the ray's line; so a ray through an end point hits, while one that starts or ends on
// the line, or runs along it, misses. There is no maximum fraction: every crossing strictly
// between p1 and p2 counts. On a hit `*fraction` gets the position of the crossing along p1-p2,
// strictly between 0 and 1, and `*normal` the unit normal of the segment turned toward p1 (left
// unnormalised when shorter than kEpsilon); the result is true. On a miss, when any input is NaN,
// or when the arithmetic overflows so that no such answer can be formed, both outputs are left
// untouched.
// Accuracy: the crossing is formed from the segment's own edge, so however far p1 lies from the
// segment, the reported crossing lies within (7 |q1 - p1| + 5 |q2 - q1|) * 2^-24 / sin of the
// exact crossing of the given floats, measured along the ray (sin: of the angle between ray and
// segment; to first order, while no product underflows): a few units in the last place of the
// coordinates where they meet at a good angle.
bool RayVsSegmentTwoSided(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2, Vec2* normal, float* fraction);

}  // namespace planar
