#include "planar/collision/distance/distance.h"

#include <cassert>
#include <cmath>

#include "planar/common/settings.h"

namespace planar {

namespace {

// The statistics live for the whole process and are never reset by the library; they wrap around
// like two's-complement counters rather than overflowing a signed integer.
int32_t WrappingAdd(int32_t counter, int32_t increment) {
  return static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(increment));
}

// The support pairs of a simplex's vertices in use, taken before a pass's solve so that a vertex
// the solve drops still counts as seen.
struct SeenPairs {
  int32_t indexA[3];
  int32_t indexB[3];
  int32_t count;

  explicit SeenPairs(const GjkSimplex& simplex) : count(simplex.count) {
    for (int32_t i = 0; i < count; ++i) {
      indexA[i] = simplex.v[i].indexA;
      indexB[i] = simplex.v[i].indexB;
    }
  }

  [[nodiscard]] bool Contains(const GjkVertex& vertex) const {
    for (int32_t i = 0; i < count; ++i) {
      if (vertex.indexA == indexA[i] && vertex.indexB == indexB[i]) {
        return true;
      }
    }
    return false;
  }
};

// Fills `vertex` with the support pair for search direction `d` (world frame): A's farthest
// vertex along -d, B's along d, both placed in the world, and their difference.
void FindSupport(GjkVertex* vertex, const DistanceQuery& query, Vec2 d) {
  const ConvexProxy& proxyA = query.proxyA;
  const ConvexProxy& proxyB = query.proxyB;
  const Transform& transformA = query.transformA;
  const Transform& transformB = query.transformB;
  vertex->indexA = proxyA.FarthestVertex(transformA.rotation.RotateInverse(-d));
  vertex->pointA = transformA.Apply(proxyA.vertices[vertex->indexA]);
  vertex->indexB = proxyB.FarthestVertex(transformB.rotation.RotateInverse(d));
  vertex->pointB = transformB.Apply(proxyB.vertices[vertex->indexB]);
  vertex->w = vertex->pointB - vertex->pointA;
}

struct SearchEnd {
  int32_t iterations;   // support pairs computed, the repeated one included
  bool stoppedAtLimit;  // ended by kGjkIterationLimit, its newest vertex not yet solved
};

// Grows and reduces the simplex until the origin lies inside it, the search direction vanishes, a
// support pair repeats or kGjkIterationLimit pairs have been computed.
SearchEnd Search(GjkSimplex* simplex, const DistanceQuery& query) {
  int32_t iterations = 0;
  for (;;) {
    const SeenPairs seen(*simplex);

    simplex->Solve();
    if (simplex->count == 3) {
      return {iterations, false};  // the origin lies inside the triangle: the proxies overlap
    }

    const Vec2 d = simplex->SearchDirection();
    if (d.y * d.y + d.x * d.x < kEpsilonSq) {
      return {iterations, false};  // the origin lies on the current point or edge, within rounding
    }

    GjkVertex& vertex = simplex->v[simplex->count];
    FindSupport(&vertex, query, d);
    ++iterations;

    if (seen.Contains(vertex)) {
      return {iterations, false};  // no progress: the new vertex is not taken in
    }

    ++simplex->count;
    if (iterations >= kGjkIterationLimit) {
      return {iterations, true};
    }
  }
}

void RecordStatistics(int32_t iterations) {
  gjkCallCount = WrappingAdd(gjkCallCount, 1);
  gjkIterationCount = WrappingAdd(gjkIterationCount, iterations);
  if (gjkMaxIterations < iterations) {
    gjkMaxIterations = iterations;
  }
}

// The closest points of the bare vertex sets, and their distance.
void MeasureBare(DistanceResult* result, const GjkSimplex& simplex, bool stoppedAtLimit) {
  if (stoppedAtLimit) {
    // The newest vertex has no weight yet. Finish the cut-short pass on a copy: one more solve,
    // no further support pair, gives weights summing to 1 over support points of both proxies.
    // The cache still stores the simplex as the search left it.
    GjkSimplex solved = simplex;
    solved.Solve();
    solved.WitnessPoints(&result->pointA, &result->pointB);
  } else {
    simplex.WitnessPoints(&result->pointA, &result->pointB);
  }
  const float dx = result->pointA.x - result->pointB.x;
  const float dy = result->pointA.y - result->pointB.y;
  result->distance = std::sqrt(dy * dy + dx * dx);
}

// Moves the result from the bare vertex sets onto the surfaces rounded by the two radii.
void ApplyRadii(DistanceResult* result, float radiusA, float radiusB) {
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

}  // namespace

void ComputeDistance(DistanceResult* result, GjkCache* cache, const DistanceQuery& query) {
  assert(query.proxyA.count >= 1 && query.proxyB.count >= 1 &&
         "ComputeDistance needs two bound proxies");

  GjkSimplex simplex;
  simplex.LoadCache(*cache, query.proxyA, query.transformA, query.proxyB, query.transformB);

  const SearchEnd end = Search(&simplex, query);
  RecordStatistics(end.iterations);

  MeasureBare(result, simplex, end.stoppedAtLimit);
  result->iterations = end.iterations;

  simplex.StoreCache(cache);

  if (query.applyRadii) {
    ApplyRadii(result, query.proxyA.radius, query.proxyB.radius);
  }
}

}  // namespace planar
