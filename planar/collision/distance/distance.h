// ComputeDistance: the closest points of two convex proxies placed in the world, and the distance
// between them, by a GJK search in the Minkowski difference B - A warm-started from a GjkCache.
#pragma once

#include <cstdint>

#include "planar/collision/distance/convex_proxy.h"
#include "planar/collision/distance/gjk_simplex.h"
#include "planar/common/geometry.h"

namespace planar {

// The most support pairs that one ComputeDistance call computes.
inline constexpr int32_t kGjkIterationLimit = 20;

// The two proxies and their placements. `DistanceQuery query{}` leaves both proxies unbound; a copy
// of a query holds copies of its proxies, which stay valid without the original (see ConvexProxy).
struct DistanceQuery {
  ConvexProxy proxyA;    // first convex set
  ConvexProxy proxyB;    // second convex set
  Transform transformA;  // places proxyA in the world
  Transform transformB;  // places proxyB in the world
  bool applyRadii;       // measure between the rounded surfaces rather than the bare vertices
};

struct DistanceResult {
  Vec2 pointA;         // closest point on A, world frame
  Vec2 pointB;         // closest point on B, world frame
  float distance;      // |pointB - pointA|; 0 when the sets overlap
  int32_t iterations;  // support pairs computed by this call, 0 to kGjkIterationLimit
};

// Fills `result` with the closest points of query.proxyA and query.proxyB and their distance.
// Both proxies must be bound (count at least 1; checked in debug builds). `cache` must be empty
// (count 0) or last written by a call for the same pair of proxies; it is read to warm-start the
// search and rewritten from the final simplex (the radii play no part).
//
// The search ends when the origin lies inside the simplex (overlap: equal points, distance 0),
// when the search direction vanishes, when a support pair repeats, or after kGjkIterationLimit
// support pairs. In that last case the newest vertex, which no solve has weighed yet, is weighed
// by one more solve without a further support pair, so that the points lie on their shapes and
// `distance` is their distance; the cache still stores the simplex as the search left it.
// With query.applyRadii, a distance above the sum of the radii (and above kEpsilon) is reduced
// by it and the points move onto the rounded surfaces; otherwise the rounded shapes touch or
// overlap: distance 0 and both points at the midpoint of the bare witness points.
//
// Adds 1 to gjkCallCount and result->iterations to gjkIterationCount, and raises gjkMaxIterations
// to result->iterations; the counters wrap around instead of overflowing. Allocates nothing; call
// from one thread at a time.
//
//   DistanceQuery query{};
//   query.proxyA.Bind(&polygon, 0);
//   query.proxyB.Bind(&circle, 0);
//   query.transformA = polygonTransform;
//   query.transformB = circleTransform;
//   query.applyRadii = true;
//   GjkCache cache{};  // empty; keep it with the pair from one step to the next
//   DistanceResult result;
//   ComputeDistance(&result, &cache, query);
//   // result.distance: gap between the surfaces; result.pointA, result.pointB: nearest points.
void ComputeDistance(DistanceResult* result, GjkCache* cache, const DistanceQuery& query);

}  // namespace planar
