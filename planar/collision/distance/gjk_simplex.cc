/*
 * Implements the simplex steps of the distance routine. LoadCache rebuilds vertices from stored
 * index pairs under the current transforms. Solve reduces the simplex to the feature nearest the
 * origin and sets its weights. SearchDirection and WitnessPoints read that result, and StoreCache
 * writes the surviving indices back for the next call. Metric links the two cache ends: StoreCache
 * saves it, and LoadCache compares it with the value recomputed from the new placements. Each
 * reduction packs the survivors into the low slots, so every reader walks v[0] .. v[count - 1].
 */
#include "planar/collision/distance/gjk_simplex.h"

#include <cassert>
#include <cmath>

namespace planar {

void GjkSimplex::LoadCache(const GjkCache& cache, const ConvexProxy& proxyA,
                           const Transform& transformA, const ConvexProxy& proxyB,
                           const Transform& transformB) {
  assert(cache.count <= 3);
  count = cache.count;
  for (int32_t i = 0; i < count; ++i) {
    GjkVertex& vertex = v[i];
    vertex.indexA = cache.indexA[i];
    vertex.indexB = cache.indexB[i];
    assert(vertex.indexA < proxyA.count && vertex.indexB < proxyB.count);
    vertex.pointA = transformA.Apply(proxyA.vertices[vertex.indexA]);
    vertex.pointB = transformB.Apply(proxyB.vertices[vertex.indexB]);
    vertex.w = vertex.pointB - vertex.pointA;
    // A kept single vertex stays at weight 0; WitnessPoints never reads the weight for count 1,
    // and Solve sets weights for counts 2 and 3.
    vertex.weight = 0.0f;
  }

  // A stored edge or triangle whose size changed by more than a factor of two, or collapsed, no
  // longer describes the pair's placement.
  if (count > 1) {
    const float oldMetric = cache.metric;
    const float newMetric = Metric();
    // Example: a stored clockwise triangle with metric -8, reloaded as -8, is discarded because -8
    // < 0.5 * -8 = -4. An edge of length 4 against a stored 1.99 fails because 4 > 3.98.
    if (newMetric < 0.5f * oldMetric || newMetric > 2.0f * oldMetric || newMetric < kEpsilon) {
      count = 0;
    }
  }

  // Reached with an empty cache or after the discard above.
  if (count == 0) {
    GjkVertex& vertex = v[0];
    vertex.indexA = 0;
    vertex.indexB = 0;
    vertex.pointA = transformA.Apply(proxyA.vertices[0]);
    vertex.pointB = transformB.Apply(proxyB.vertices[0]);
    vertex.weight = 1.0f;
    vertex.w = vertex.pointB - vertex.pointA;
    count = 1;
  }
}

void GjkSimplex::StoreCache(GjkCache* cache) const {
  cache->metric = Metric();
  cache->count = static_cast<uint16_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    // The cast keeps the low 8 bits, so an index of 258 is stored as 2.
    cache->indexA[i] = static_cast<uint8_t>(v[i].indexA);
    cache->indexB[i] = static_cast<uint8_t>(v[i].indexB);
  }
}

float GjkSimplex::Metric() const {
  switch (count) {
    case 1:
      return 0.0f;
    case 2: {
      const Vec2 w1 = v[0].w;
      const Vec2 w2 = v[1].w;
      const float dx = w1.x - w2.x;
      const float dy = w1.y - w2.y;
      return std::sqrt(dy * dy + dx * dx);
    }
    case 3: {
      const Vec2 w1 = v[0].w;
      const Vec2 w2 = v[1].w;
      const Vec2 w3 = v[2].w;
      // The cross product of w2 - w1 and w3 - w1. For w = (0,0), (2,0), (0,3) it gives 2 * 3 - 0 *
      // 0 = 6.
      return (w2.x - w1.x) * (w3.y - w1.y) - (w2.y - w1.y) * (w3.x - w1.x);
    }
    default:
      return 0.0f;
  }
}

Vec2 GjkSimplex::SearchDirection() const {
  switch (count) {
    case 1:
      return -v[0].w;
    case 2: {
      const Vec2 w1 = v[0].w;
      const Vec2 e12 = v[1].w - w1;
      // Example: w1 = (1,-1) and w2 = (1,2) give e12 = (0,3) and side = 0 * 1 - 3 * (-1) = 3 > 0,
      // so the result is (-3, 0).
      const float side = Cross(e12, -w1);
      if (side > 0.0f) {
        // The origin lies left of e12.
        return LeftPerpendicular(e12);
      }
      // Right of e12 or on its line (a zero or NaN side): the clockwise perpendicular.
      return RightPerpendicular(e12);
    }
    default:
      return {0.0f, 0.0f};
  }
}

void GjkSimplex::SolveSegment() {
  const Vec2 w1 = v[0].w;
  const Vec2 w2 = v[1].w;
  const Vec2 e12 = w2 - w1;
  // a12 and b12 are the origin's projection onto the edge, scaled by |e12|^2. For w1 = (-1,1) and
  // w2 = (3,1) they are 12 and 4, giving weights 0.75 and 0.25.
  const float a12 = Dot(w2, e12);   // unnormalised weight of vertex 1
  const float b12 = -Dot(w1, e12);  // unnormalised weight of vertex 2

  if (b12 <= 0.0f) {
    v[0].weight = 1.0f;
    count = 1;
    return;
  }
  if (a12 <= 0.0f) {
    v[1].weight = 1.0f;
    count = 1;
    // The whole record is copied, with the weight just set, so slot 0 holds vertex 2.
    v[0] = v[1];
    return;
  }
  count = 2;
  // The weights are multiplied by one reciprocal rather than divided by the sum, and the tests pin
  // the resulting bits.
  const float inverse = 1.0f / (a12 + b12);
  v[0].weight = a12 * inverse;
  v[1].weight = b12 * inverse;
}

void GjkSimplex::SolveTriangle() {
  const Vec2 w1 = v[0].w;
  const Vec2 w2 = v[1].w;
  const Vec2 w3 = v[2].w;

  // Unnormalised weights of the two ends of each edge.
  const Vec2 e12 = w2 - w1;
  const float a12 = Dot(w2, e12);
  const float b12 = -Dot(w1, e12);
  const Vec2 e13 = w3 - w1;
  const float a13 = Dot(w3, e13);
  const float b13 = -Dot(w1, e13);
  const Vec2 e23 = w3 - w2;
  const float a23 = Dot(w3, e23);
  const float b23 = -Dot(w2, e23);

  // Unnormalised barycentric weights of the triangle, signed by its orientation.
  const float n = Cross(e12, e13);
  // The factor n makes all three t values positive inside the triangle in either orientation. It
  // cancels in the final normalisation.
  const float t1 = n * Cross(w2, w3);
  const float t2 = n * Cross(w3, w1);
  const float t3 = n * Cross(w1, w2);

  // The regions in a fixed order; the first whose test holds decides. A zero counts as <= 0.
  if (b12 <= 0.0f && b13 <= 0.0f) {
    v[0].weight = 1.0f;
    count = 1;
    return;
  }
  // t3 <= 0 puts the origin on or outside edge 1-2. An origin lying exactly on that edge therefore
  // takes the edge here, not the interior.
  if (a12 > 0.0f && b12 > 0.0f && t3 <= 0.0f) {
    const float inverse = 1.0f / (a12 + b12);
    v[0].weight = a12 * inverse;
    v[1].weight = b12 * inverse;
    count = 2;
    return;
  }
  if (a13 > 0.0f && b13 > 0.0f && t2 <= 0.0f) {
    const float inverse = 1.0f / (a13 + b13);
    v[0].weight = a13 * inverse;
    v[2].weight = b13 * inverse;
    count = 2;
    // The weight is written to v[2] before the copy, so it moves with the record into slot 1.
    v[1] = v[2];
    return;
  }
  if (a12 <= 0.0f && b23 <= 0.0f) {
    v[1].weight = 1.0f;
    count = 1;
    v[0] = v[1];
    return;
  }
  if (a13 <= 0.0f && a23 <= 0.0f) {
    v[2].weight = 1.0f;
    count = 1;
    v[0] = v[2];
    return;
  }
  if (a23 > 0.0f && b23 > 0.0f && t1 <= 0.0f) {
    const float inverse = 1.0f / (a23 + b23);
    // Example: w = (0,3), (-1,1), (2,1) give e23 = (3,0), a23 = 6 and b23 = 3. The result is slot
    // 0 = vertex 3 with weight 3/9, and slot 1 = vertex 2 with weight 6/9.
    v[1].weight = a23 * inverse;
    v[2].weight = b23 * inverse;
    count = 2;
    // The edge is kept as (vertex 3, vertex 2).
    v[0] = v[2];
    return;
  }
  // The sum is grouped as (t1 + t2) + t3 and used as one reciprocal. The tests fix both choices to
  // the last bit.
  const float inverse = 1.0f / (t1 + t2 + t3);
  v[0].weight = t1 * inverse;
  v[1].weight = t2 * inverse;
  v[2].weight = t3 * inverse;
  count = 3;
}

void GjkSimplex::Solve() {
  switch (count) {
    case 2:
      SolveSegment();
      break;
    case 3:
      SolveTriangle();
      break;
    default:
      break;
  }
}

void GjkSimplex::WitnessPoints(Vec2* pointA, Vec2* pointB) const {
  switch (count) {
    case 1:
      *pointA = v[0].pointA;
      *pointB = v[0].pointB;
      break;
    case 2:
      *pointA = v[0].weight * v[0].pointA + v[1].weight * v[1].pointA;
      *pointB = v[0].weight * v[0].pointB + v[1].weight * v[1].pointB;
      break;
    case 3:
      *pointA = (v[0].weight * v[0].pointA + v[1].weight * v[1].pointA) + v[2].weight * v[2].pointA;
      *pointB = *pointA;
      break;
    default:
      break;
  }
}

}  // namespace planar
