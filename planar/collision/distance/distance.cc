#include "planar/collision/distance/distance.h"

#include <cmath>

#include "planar/common/settings.h"

namespace planar {

namespace {

// The statistics live for the whole process and are never reset by the library; they wrap around
// like two's-complement counters rather than overflowing a signed integer.
int32_t WrappingAdd(int32_t counter, int32_t increment) {
  return static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(increment));
}

// Brings the simplex to weights of its vertices in use, as one pass of the search does first.
void Solve(GjkSimplex* simplex) {
  switch (simplex->count) {
    case 2:
      simplex->SolveSegment();
      break;
    case 3:
      simplex->SolveTriangle();
      break;
    default:
      break;
  }
}

}  // namespace

void ComputeDistance(DistanceResult* result, GjkCache* cache, const DistanceQuery& query) {
  const ConvexProxy& proxyA = query.proxyA;
  const ConvexProxy& proxyB = query.proxyB;
  const Transform& transformA = query.transformA;
  const Transform& transformB = query.transformB;

  gjkCallCount = WrappingAdd(gjkCallCount, 1);

  GjkSimplex simplex;
  simplex.LoadCache(*cache, proxyA, transformA, proxyB, transformB);

  int32_t iterations = 0;
  bool stoppedAtLimit = false;
  for (;;) {
    // The pairs before the solve: a vertex that the solve drops still counts as seen.
    int32_t savedIndexA[3];
    int32_t savedIndexB[3];
    const int32_t savedCount = simplex.count;
    for (int32_t i = 0; i < savedCount; ++i) {
      savedIndexA[i] = simplex.v[i].indexA;
      savedIndexB[i] = simplex.v[i].indexB;
    }

    Solve(&simplex);
    if (simplex.count == 3) {
      break;  // the origin lies inside the triangle: the proxies overlap
    }

    const Vec2 d = simplex.SearchDirection();
    if (d.y * d.y + d.x * d.x < kEpsilonSq) {
      break;  // the origin lies on the current point or edge, within rounding
    }

    GjkVertex& vertex = simplex.v[simplex.count];
    vertex.indexA = proxyA.FarthestVertex(transformA.rotation.RotateInverse(-d));
    vertex.pointA = transformA.Apply(proxyA.vertices[vertex.indexA]);
    vertex.indexB = proxyB.FarthestVertex(transformB.rotation.RotateInverse(d));
    vertex.pointB = transformB.Apply(proxyB.vertices[vertex.indexB]);
    vertex.w = vertex.pointB - vertex.pointA;

    ++iterations;
    gjkIterationCount = WrappingAdd(gjkIterationCount, 1);

    bool repeated = false;
    for (int32_t i = 0; i < savedCount; ++i) {
      if (vertex.indexA == savedIndexA[i] && vertex.indexB == savedIndexB[i]) {
        repeated = true;
        break;
      }
    }
    if (repeated) {
      break;  // no progress: the new vertex is not taken in
    }

    ++simplex.count;
    if (iterations >= kGjkIterationLimit) {
      stoppedAtLimit = true;
      break;
    }
  }

  if (gjkMaxIterations < iterations) {
    gjkMaxIterations = iterations;
  }

  if (stoppedAtLimit) {
    // The newest vertex has no weight yet. Finish the cut-short pass on a copy: one more solve,
    // no further support pair, gives weights summing to 1 over support points of both proxies.
    // The cache below still stores the simplex as the search left it.
    GjkSimplex solved = simplex;
    Solve(&solved);
    solved.WitnessPoints(&result->pointA, &result->pointB);
  } else {
    simplex.WitnessPoints(&result->pointA, &result->pointB);
  }
  const float dx = result->pointA.x - result->pointB.x;
  const float dy = result->pointA.y - result->pointB.y;
  result->distance = std::sqrt(dy * dy + dx * dx);
  result->iterations = iterations;

  simplex.StoreCache(cache);

  if (query.applyRadii) {
    const float radiusA = proxyA.radius;
    const float radiusB = proxyB.radius;
    const float radiusSum = radiusA + radiusB;
    if (result->distance > radiusSum && result->distance > kEpsilon) {
      result->distance -= radiusSum;
      Vec2 normal = result->pointB - result->pointA;
      normal.Normalize();
      result->pointA += radiusA * normal;
      result->pointB -= radiusB * normal;
    } else {
      // The rounded shapes touch or overlap.
      const Vec2 midpoint = 0.5f * (result->pointA + result->pointB);
      result->distance = 0.0f;
      result->pointA = midpoint;
      result->pointB = midpoint;
    }
  }
}

}  // namespace planar
