// The simplex that the distance routine grows in the Minkowski difference B - A: its vertex
// record, the sub-solvers that reduce it to the feature nearest the origin, its witness points,
// and the cache through which one call warm-starts the next for the same pair of proxies.
#pragma once

#include <cstdint>

#include "planar/collision/distance/convex_proxy.h"
#include "planar/common/geometry.h"

namespace planar {

// The vertex index pairs of the simplex that ended the last ComputeDistance call for one pair of
// proxies in fixed roles A and B. Start it empty (count 0); pass it only to calls for that same
// pair (so every stored index is a valid vertex index of its proxy), or empty.
struct GjkCache {
  float metric;       // GjkSimplex::Metric of the stored simplex when it was written
  uint16_t count;     // stored pairs, 0 to 3; 0 means empty and no other field is read
  uint8_t indexA[3];  // proxy A vertex indices in slot order; the first `count` are valid
  uint8_t indexB[3];  // proxy B vertex indices, paired with indexA
};
static_assert(sizeof(GjkCache) == 12, "the cache stays a float, a count and six index bytes");

// One vertex of the simplex: a support point of each proxy and their difference.
struct GjkVertex {
  Vec2 pointA;     // support point of proxy A, world frame
  Vec2 pointB;     // support point of proxy B, world frame
  Vec2 w;          // pointB - pointA
  float weight;    // barycentric weight in the simplex point nearest the origin
  int32_t indexA;  // vertex index of pointA in proxy A
  int32_t indexB;  // vertex index of pointB in proxy B
};

// Up to three vertices in slots v[0] .. v[count - 1]. Slots at and beyond `count` keep whatever
// they last held. A reduction moves a surviving vertex down by copying its whole record.
struct GjkSimplex {
  GjkVertex v[3];
  int32_t count;  // 1, 2 or 3 while in use

  // Fills the simplex from `cache`: each stored pair becomes a vertex placed by the transforms,
  // with weight 0. A stored pair of pairs or triangle is discarded when its metric now is below
  // half or above twice the cached metric, or below kEpsilon; a single pair is always kept. An
  // empty or discarded cache gives one vertex from vertex 0 of both proxies, with weight 1.
  void LoadCache(const GjkCache& cache, const ConvexProxy& proxyA, const Transform& transformA,
                 const ConvexProxy& proxyB, const Transform& transformB);

  // Writes metric, count and the low 8 bits of each vertex's indices into `cache`. Stored pairs
  // at and beyond the new count keep their old bytes.
  void StoreCache(GjkCache* cache) const;

  // The size of the simplex that the cache compares: 0 for one vertex, the length of w1 - w2 for
  // two, and for three twice the signed area of the triangle w1 w2 w3 (negative when clockwise).
  // 0 for any other count.
  [[nodiscard]] float Metric() const;

  // Direction of the next support search: -w1 for one vertex; for two, the perpendicular of
  // w2 - w1 on the side of the origin (the clockwise one when the origin lies on the line). Not
  // normalised. The zero vector for any other count.
  [[nodiscard]] Vec2 SearchDirection() const;

  // Called with count 2: keeps the vertex or the edge nearest the origin (count 1 or 2) and sets
  // the weights of the vertices in use. Coincident vertices leave vertex 1 alone with weight 1.
  void SolveSegment();

  // Called with count 3: keeps the vertex, edge or triangle nearest the origin (count 1, 2 or 3)
  // and sets the weights of the vertices in use. Zero-valued tests select their region; regions
  // are tried in a fixed order (vertex 1, edges 1-2 and 1-3, vertices 2 and 3, edge 2-3, interior).
  void SolveTriangle();

  // One reduction by count: SolveSegment for 2, SolveTriangle for 3. A single vertex, or any other
  // count, is left exactly as it is (a lone vertex's weight is never read).
  void Solve();

  // The closest points on A and on B (world frame) from the vertices in use and their weights,
  // which must sum to 1 as a solve leaves them. With three vertices the origin lies inside and
  // both outputs are the same point, formed from the pointA fields. Counts other than 1 to 3
  // leave both outputs untouched.
  void WitnessPoints(Vec2* pointA, Vec2* pointB) const;
};

}  // namespace planar
