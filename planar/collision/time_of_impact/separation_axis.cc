/*
 * Builds and evaluates the separation function between two convex proxies that move along their
 * sweeps. Setup stores the proxy addresses and copies of both sweeps, and reads the kind from the
 * cached feature pairs. It then fixes a unit axis, plus a local midpoint for edge kinds, at the
 * set-up time. FindDeepest and Measure place both bodies at any t through PlaceAt and measure with
 * the same helpers Setup uses for edges.
 */
#include "planar/collision/time_of_impact/separation_axis.h"

#include <cassert>

namespace planar {

namespace {

struct Placements {
  Transform a;
  Transform b;
};

// Both frames come from the stored sweeps at one t, so each measurement compares the bodies at the
// same instant.
Placements PlaceAt(const MotionSweep& sweepA, const MotionSweep& sweepB, float t) {
  Placements placements;
  sweepA.TransformAt(&placements.a, t);
  sweepB.TransformAt(&placements.b, t);
  return placements;
}

Vec2 VertexOf(const ConvexProxy& proxy, int32_t index) {
  // This is the only range check on vertex indices, and it disappears under NDEBUG; the -1 that
  // FindDeepest writes for an edge's proxy must never be passed here.
  assert(0 <= index && index < proxy.count);
  return proxy.vertices[index];
}

// The three measurements, shared by FindDeepest and Measure, the edge ones also by Setup, so that
// each rounds the same wherever it is taken.
float MeasurePoints(const SeparationAxis& record, const Placements& at, int32_t indexA,
                    int32_t indexB) {
  const Vec2 pointA = at.a.Apply(VertexOf(*record.proxyA, indexA));
  const Vec2 pointB = at.b.Apply(VertexOf(*record.proxyB, indexB));
  // The Points axis is already a world direction, so it is dotted as stored; the result is
  // positive when B's vertex lies ahead of A's along it.
  return Dot(pointB - pointA, record.axis);
}

float MeasureEdgeOnA(const SeparationAxis& record, const Placements& at, int32_t indexB) {
  // The axis and midpoint live in A's local frame and are carried into the world with A's pose at
  // t, so the normal turns as A rotates.
  const Vec2 normal = at.a.rotation.Rotate(record.axis);
  const Vec2 pointA = at.a.Apply(record.localPoint);
  const Vec2 pointB = at.b.Apply(VertexOf(*record.proxyB, indexB));
  return Dot(pointB - pointA, normal);
}

float MeasureEdgeOnB(const SeparationAxis& record, const Placements& at, int32_t indexA) {
  const Vec2 normal = at.b.rotation.Rotate(record.axis);
  const Vec2 pointB = at.b.Apply(record.localPoint);
  const Vec2 pointA = at.a.Apply(VertexOf(*record.proxyA, indexA));
  // Mirror of MeasureEdgeOnA: A's vertex is measured from B's edge, so the difference runs A minus
  // B.
  return Dot(pointA - pointB, normal);
}

}  // namespace

float SeparationAxis::Setup(const GjkCache& cache, const ConvexProxy* newProxyA,
                            const MotionSweep& newSweepA, const ConvexProxy* newProxyB,
                            const MotionSweep& newSweepB, float t) {
  proxyA = newProxyA;
  proxyB = newProxyB;
  sweepA = newSweepA;
  sweepB = newSweepB;
  const Placements at = PlaceAt(sweepA, sweepB, t);

  // One cached pair: the axis joins the two vertices and Normalize returns their distance, which
  // is never negative, so no flip follows. Example: vertices at (1, -1) and (4, -1) give axis (1,
  // 0) and 3.
  if (cache.count == 1) {
    kind = SeparationKind::Points;
    const Vec2 pointA = at.a.Apply(VertexOf(*proxyA, cache.indexA[0]));
    const Vec2 pointB = at.b.Apply(VertexOf(*proxyB, cache.indexB[0]));
    axis = pointB - pointA;
    return axis.Normalize();
  }

  float separation;
  // Two pairs that share A's vertex put the edge on B, between its two cached vertices; every
  // other case takes A's edge, even when B's indices differ too.
  if (cache.indexA[0] == cache.indexA[1]) {
    kind = SeparationKind::EdgeOnB;
    const Vec2 b0 = VertexOf(*proxyB, cache.indexB[0]);
    const Vec2 b1 = VertexOf(*proxyB, cache.indexB[1]);
    // A clockwise quarter turn of a counter-clockwise edge points outward; the length Normalize
    // returns is not needed.
    axis = RightPerpendicular(b1 - b0);
    axis.Normalize();
    localPoint = 0.5f * (b0 + b1);
    // The value comes through the shared helper rather than from b0 and b1, so Measure at the same
    // t reproduces it exactly.
    separation = MeasureEdgeOnB(*this, at, cache.indexA[0]);
  } else {
    kind = SeparationKind::EdgeOnA;
    const Vec2 a0 = VertexOf(*proxyA, cache.indexA[0]);
    const Vec2 a1 = VertexOf(*proxyA, cache.indexA[1]);
    axis = RightPerpendicular(a1 - a0);
    axis.Normalize();
    localPoint = 0.5f * (a0 + a1);
    separation = MeasureEdgeOnA(*this, at, cache.indexB[0]);
  }

  // Turn the normal toward the other proxy's vertex; exactly zero leaves it as computed.
  if (separation < 0.0f) {
    // Negation is exact, so Measure with the flipped axis returns this same value. Example: A's
    // normal (1, 0) with B's vertex at x = 0.5, behind an edge at x = 1, measures -0.5 and is
    // stored as axis (-1, 0) and separation 0.5.
    axis = -axis;
    separation = -separation;
  }
  return separation;
}

float SeparationAxis::FindDeepest(int32_t* indexA, int32_t* indexB, float t) const {
  const Placements at = PlaceAt(sweepA, sweepB, t);
  switch (kind) {
    // FarthestVertex takes a direction in the proxy's own frame. A's vertex farthest along the
    // axis and B's farthest against it are the two that come nearest each other.
    case SeparationKind::Points: {
      *indexA = proxyA->FarthestVertex(at.a.rotation.RotateInverse(axis));
      *indexB = proxyB->FarthestVertex(at.b.rotation.RotateInverse(-axis));
      return MeasurePoints(*this, at, *indexA, *indexB);
    }
    case SeparationKind::EdgeOnA: {
      // Only B's vertex is searched; A contributes the stored edge, so -1 marks that no vertex of
      // A is used.
      const Vec2 normal = at.a.rotation.Rotate(axis);
      *indexA = -1;
      *indexB = proxyB->FarthestVertex(at.b.rotation.RotateInverse(-normal));
      return MeasureEdgeOnA(*this, at, *indexB);
    }
    case SeparationKind::EdgeOnB: {
      const Vec2 normal = at.b.rotation.Rotate(axis);
      *indexB = -1;
      *indexA = proxyA->FarthestVertex(at.a.rotation.RotateInverse(-normal));
      return MeasureEdgeOnB(*this, at, *indexA);
    }
    // Reached only by a kind value outside the three; both indices become -1 and nothing is
    // measured.
    default:
      *indexA = -1;
      *indexB = -1;
      return 0.0f;
  }
}

float SeparationAxis::Measure(int32_t indexA, int32_t indexB, float t) const {
  const Placements at = PlaceAt(sweepA, sweepB, t);
  // Same dispatch as FindDeepest without the search; for edge kinds only the vertex-side index is
  // read, so the edge side may be -1.
  switch (kind) {
    case SeparationKind::Points:
      return MeasurePoints(*this, at, indexA, indexB);
    case SeparationKind::EdgeOnA:
      return MeasureEdgeOnA(*this, at, indexB);
    case SeparationKind::EdgeOnB:
      return MeasureEdgeOnB(*this, at, indexA);
    default:
      return 0.0f;
  }
}

}  // namespace planar
