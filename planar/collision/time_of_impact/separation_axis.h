// SeparationAxis: the separation function that a time-of-impact search evaluates while two convex
// proxies move over a step. Built once from the features a distance call left in its GjkCache, it
// then reports the deepest vertices along its axis, or the separation of given vertices, at any t.
#pragma once

#include <cstdint>

#include "planar/collision/distance/convex_proxy.h"
#include "planar/collision/distance/gjk_simplex.h"
#include "planar/common/geometry.h"

namespace planar {

enum class SeparationKind : int32_t {
  Points = 0,   // world direction from one vertex of A toward one vertex of B
  EdgeOnA = 1,  // normal of an edge of proxyA, in A's frame, measured against a vertex of B
  EdgeOnB = 2,  // normal of an edge of proxyB, in B's frame, measured against a vertex of A
};

// Separations are signed distances along the axis between the proxies' bare vertices and edges;
// the radii are not read. A time t is the fraction MotionSweep::TransformAt takes and is never
// clamped. The record owns nothing and keeps the addresses of the two ConvexProxy objects given to
// Setup (not copies of them): those very proxies, and the vertices they point at (the shapes, or a
// polyline child's own buffer), must outlive the record and stay unchanged from Setup to its last
// use. The sweeps are copied. FindDeepest and Measure only read the record.
struct SeparationAxis {
  const ConvexProxy* proxyA;
  const ConvexProxy* proxyB;
  MotionSweep sweepA;  // copy of A's sweep
  MotionSweep sweepB;  // copy of B's sweep
  SeparationKind kind;
  Vec2 localPoint;  // edge kinds: midpoint of the edge, local frame of the edge's proxy
  // Points: unit world direction from A's cached vertex toward B's at the set-up time. Edge kinds:
  // unit edge normal in the local frame of the edge's proxy, turned so that the other proxy's
  // cached vertex lies on its positive side (or on the edge's line) at the set-up time. Left at
  // its raw length when that is below kEpsilon.
  Vec2 axis;

  // Builds the axis at time t from `cache`, as ComputeDistance left it for these two proxies. Its
  // count must be 1 or 2 (any count other than 1 is read as two pairs) and the pairs read must
  // hold valid vertex indices. One pair gives Points; two pairs sharing A's vertex give EdgeOnB;
  // otherwise EdgeOnA. Returns the separation at t, never negative: for Points the distance
  // between the two vertices, or 0 below kEpsilon. Fills every field except localPoint for
  // Points. Reads only count and the first two index pairs of the cache.
  float Setup(const GjkCache& cache, const ConvexProxy* proxyA, const MotionSweep& sweepA,
              const ConvexProxy* proxyB, const MotionSweep& sweepB, float t);

  // The vertices that come nearest the other proxy along the axis at time t, and their
  // separation. Writes a vertex index of proxyA to `indexA` and one of proxyB to `indexB`, or -1
  // for the proxy whose edge defines the axis; the lowest index wins a tie. A kind outside the
  // three writes -1 to both and returns 0.
  float FindDeepest(int32_t* indexA, int32_t* indexB, float t) const;

  // The separation at time t of the given vertices, computed exactly as FindDeepest computes it,
  // so Measure(FindDeepest's indices, t) returns FindDeepest's value. Reads indexB only for
  // EdgeOnA, indexA only for EdgeOnB (the other may be -1), and both for Points; those it reads
  // must be valid vertex indices. A kind outside the three returns 0.
  [[nodiscard]] float Measure(int32_t indexA, int32_t indexB, float t) const;
};

}  // namespace planar
