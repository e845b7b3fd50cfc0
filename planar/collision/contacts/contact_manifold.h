// Contact records between two shapes A and B: the feature keys that name where a contact point
// came from, the clipping of a two-point contact segment against a side plane, the manifold in
// the bodies' local frames, and its world form for the current transforms.
#pragma once

#include <cstdint>

#include "planar/common/geometry.h"

namespace planar {

enum class FeatureKind : uint8_t { Vertex = 0, Face = 1 };

// Which feature of each shape produced a contact point. Copied whole with its point.
struct FeatureKey {
  uint8_t indexA;  // feature index on shape A
  uint8_t indexB;  // feature index on shape B
  uint8_t kindA;   // FeatureKind of the feature on A
  uint8_t kindB;   // FeatureKind of the feature on B
};
static_assert(sizeof(FeatureKey) == 4, "a feature key is four bytes, copied whole");

// One end of a contact segment during clipping.
struct ClipPoint {
  Vec2 point;      // in whatever frame the caller clips in
  FeatureKey key;  // the features that produced the point
};

enum class ManifoldKind : int32_t {
  Circles = 0,  // A's centre in the manifold's localPoint, B's in its first point's localPoint
  FaceOnA = 1,  // the reference face lies on A
  FaceOnB = 2,  // the reference face lies on B
};

// One contact point of a manifold. The routines here read only localPoint; the other fields are
// what the code that fills and consumes manifolds needs to carry a point from one step to the
// next: its feature key to recognise it, and its accumulated impulses to start from.
struct ContactManifoldPoint {
  // Circles: centre of B's circular feature, B's frame. FaceOnA: the contact point, B's frame.
  // FaceOnB: the contact point, A's frame.
  Vec2 localPoint;
  float normalImpulse;   // accumulated along the normal by the solver; not read here
  float tangentImpulse;  // accumulated along the tangent by the solver; not read here
  FeatureKey key;        // features that made the point (as ClipAgainstPlane tags them)
};

struct ContactManifold {
  ContactManifoldPoint points[2];  // the first pointCount are valid
  // FaceOnA: unit face normal, A's frame. FaceOnB: the same in B's frame. Unused by Circles.
  Vec2 localNormal;
  // Circles: centre of A's circular feature, A's frame. FaceOnA: a point of the reference face,
  // A's frame. FaceOnB: a point of the reference face, B's frame.
  Vec2 localPoint;
  ManifoldKind kind;
  int32_t pointCount;  // 0 to 2
};

// A manifold in world coordinates.
struct WorldContact {
  Vec2 normal;           // unit world normal, from A toward B
  Vec2 points[2];        // world contact points, each midway between the two surfaces
  float separations[2];  // gap between the surfaces along normal per point; negative on overlap

  // Places `manifold` in the world with A's transform xfA and B's xfB; radiusA and radiusB are
  // the radii of shapes A and B, whatever the kind. Writes `normal` and, per manifold point, one
  // entry of `points` and `separations` (Circles: entry 0 only, whatever pointCount holds).
  // Coincident circle centres give the normal (1, 0). With pointCount 0, or a kind none of the
  // three, nothing is written. Entries not written keep their values. pointCount must be <= 2.
  void Build(const ContactManifold& manifold, const Transform& xfA, float radiusA,
             const Transform& xfB, float radiusB);
};

// Clips the segment in[0]-in[1] against the plane dot(normal, p) = offset, keeping the side
// dot(normal, p) - offset <= 0 (points on the plane stay). Writes to `out`, in this order: in[0]
// if kept, in[1] if kept, then the crossing point when the ends lie strictly on opposite sides,
// keyed (low 8 bits of vertexIndexA, in[0].key.indexB, Vertex, Face). Returns the number written,
// 0 to 2; later entries of `out` are untouched. `out` and `in` must be distinct arrays.
int32_t ClipAgainstPlane(ClipPoint out[2], const ClipPoint in[2], Vec2 normal, float offset,
                         int32_t vertexIndexA);

}  // namespace planar
