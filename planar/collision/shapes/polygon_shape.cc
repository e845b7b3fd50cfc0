#include "planar/collision/shapes/polygon_shape.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <new>

#include "planar/collision/shapes/internal/capsule_ray_cast.h"
#include "planar/collision/shapes/internal/thin_ray_cast.h"
#include "planar/common/settings.h"

namespace planar {

namespace {

// Index of the vertex that ends edge i of a polygon of `count` vertices.
int32_t NextVertex(int32_t i, int32_t count) {
  return i + 1 < count ? i + 1 : 0;
}

// Clipping of the local ray against the faces' half-planes.
bool RayCastThin(const PolygonShape& polygon, RayHit* hit, const RayInput& input,
                 const Transform& transform) {
  const Vec2 p1 = transform.ApplyInverse(input.from);
  const Vec2 p2 = transform.ApplyInverse(input.to);
  const Vec2 d = p2 - p1;

  float lower = 0.0f;
  float upper = input.maxFraction;
  int32_t entryFace = -1;

  for (int32_t i = 0; i < polygon.count; ++i) {
    const Vec2 normal = polygon.normals[i];
    const Vec2 vertex = polygon.vertices[i];
    // Signed distance of the face line ahead of p1, and the ray's approach toward it, both
    // scaled by |normal|. Summed y term first.
    const float num = normal.y * (vertex.y - p1.y) + normal.x * (vertex.x - p1.x);
    const float den = normal.y * d.y + normal.x * d.x;

    if (den == 0.0f) {
      // Parallel to the face: a start strictly outside it never gets in.
      if (num < 0.0f) {
        return false;
      }
    } else if (den < 0.0f) {
      // Entering; the bounds are compared through products so that we divide only on a move.
      if (num < lower * den) {
        lower = num / den;
        entryFace = i;
      }
    } else if (den > 0.0f) {
      // Leaving.
      if (num < upper * den) {
        upper = num / den;
      }
    }

    // Written so that a NaN bound (a NaN maxFraction) misses.
    if (!(lower <= upper)) {
      return false;
    }
  }

  // No face entered after the start: the ray starts inside or on the boundary. The entry lies
  // within maxFraction, but a quotient that overflowed (only an infinite maxFraction admits it)
  // is no fraction to report.
  if (entryFace < 0 || !(lower <= FLT_MAX)) {
    return false;
  }

  hit->normal = transform.rotation.Rotate(polygon.normals[entryFace]);
  hit->fraction = lower;
  return true;
}

// Nearest hit over capsules of radius `rounding` around the edges, the lowest edge winning ties.
// Each edge is cast exactly as CapsuleShape::RayCast casts its capsule, with the ray's start taken
// into the local frame and the vertices into the world once for all edges. Every edge is cast: a
// capsule can report a hit where the ray's line clears it (its flat sides and cap tests lose their
// precision on tiny or huge values), so no clearance test can stand in for its cast.
bool RayCastRounded(const PolygonShape& polygon, RayHit* hit, const RayInput& input,
                    const Transform& transform, float rounding) {
  assert(polygon.count <= kMaxPolygonVertices);
  const Vec2 localFrom = transform.ApplyInverse(input.from);
  Vec2 worldVertices[kMaxPolygonVertices];
  for (int32_t i = 0; i < polygon.count; ++i) {
    worldVertices[i] = transform.Apply(polygon.vertices[i]);
  }

  RayHit best;
  bool found = false;
  for (int32_t i = 0; i < polygon.count; ++i) {
    const int32_t j = NextVertex(i, polygon.count);
    // A start inside or on the edge's capsule gets no hit from it.
    if (internal::CapsuleContainsLocalPoint(localFrom, polygon.vertices[i], polygon.vertices[j],
                                            rounding)) {
      continue;
    }
    RayHit edgeHit;
    if (!internal::RayCastOutsideCapsule(&edgeHit, input, worldVertices[i], worldVertices[j],
                                         rounding)) {
      continue;
    }
    if (!found || edgeHit.fraction < best.fraction) {
      best = edgeHit;
      found = true;
    }
  }

  if (!found) {
    return false;
  }
  *hit = best;
  return true;
}

}  // namespace

PolygonShape::PolygonShape()
    : Shape(ShapeType::Polygon, shapeSkin), centroid{0.0f, 0.0f}, vertices{}, normals{}, count(0) {}

Shape* PolygonShape::Clone(SmallBlockAllocator* allocator) const {
  return new (allocator->Allocate(static_cast<int32_t>(sizeof(PolygonShape)))) PolygonShape(*this);
}

// A polygon is a single convex piece.
int32_t PolygonShape::ChildCount() const {
  return 1;
}

void PolygonShape::SetBox(float halfWidth, float halfHeight) {
  count = 4;
  vertices[0] = {-halfWidth, -halfHeight};
  vertices[1] = {halfWidth, -halfHeight};
  vertices[2] = {halfWidth, halfHeight};
  vertices[3] = {-halfWidth, halfHeight};
  normals[0] = {0.0f, -1.0f};
  normals[1] = {1.0f, 0.0f};
  normals[2] = {0.0f, 1.0f};
  normals[3] = {-1.0f, 0.0f};
  centroid = {0.0f, 0.0f};
}

void PolygonShape::SetOrientedBox(float halfWidth, float halfHeight, Vec2 center, float angle) {
  SetBox(halfWidth, halfHeight);
  centroid = center;
  const Transform placement{center, Rotation::FromAngle(angle)};
  for (int32_t i = 0; i < count; ++i) {
    vertices[i] = placement.Apply(vertices[i]);
    normals[i] = placement.rotation.Rotate(normals[i]);
  }
}

void PolygonShape::SetSegment(Vec2 a, Vec2 b) {
  count = 2;
  vertices[0] = a;
  vertices[1] = b;
  centroid = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  normals[0] = RightPerpendicular(b - a);
  normals[0].Normalize();
  normals[1] = -normals[0];
}

bool PolygonShape::ContainsPoint(const Transform& transform, Vec2 point) const {
  const Vec2 local = transform.ApplyInverse(point);
  // No finite position, no place inside a set-up polygon.
  if (count > 0 && !(std::isfinite(local.x) && std::isfinite(local.y))) {
    return false;
  }
  const float skin = shapeSkin;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 vertex = vertices[i];
    const float faceValue =
        (local.x - vertex.x) * normals[i].x + (local.y - vertex.y) * normals[i].y;
    // Only a positive value puts the point outside the face; a NaN one, from an overflow on huge
    // coordinates, does not.
    if (!(faceValue > 0.0f)) {
      continue;
    }
    if (radius <= skin) {
      return false;
    }
    // Only the first face the point lies outside is measured.
    const Vec2 nearest = NearestPointOnSegment(local, vertex, vertices[NextVertex(i, count)]);
    const float rounding = radius - skin;
    const float dx = nearest.x - local.x;
    const float dy = nearest.y - local.y;
    return rounding * rounding >= dx * dx + dy * dy;
  }
  // A two-vertex polygon is the segment between its vertices: its faces' half-planes meet in
  // their whole common line, and a point on that line (no face value positive) must also lie
  // between the ends, or within the rounding of them. As for the faces, a NaN value (from an
  // overflow on huge coordinates) does not put the point outside.
  if (count == 2) {
    if (radius > skin) {
      const Vec2 nearest = NearestPointOnSegment(local, vertices[0], vertices[1]);
      const float rounding = radius - skin;
      const float dx = nearest.x - local.x;
      const float dy = nearest.y - local.y;
      return !(dx * dx + dy * dy > rounding * rounding);
    }
    // Set on one point twice, it has no face normals and no direction: only that point is on it.
    const Vec2 edge = vertices[1] - vertices[0];
    const Vec2 fromStart = local - vertices[0];
    if (Dot(fromStart, edge) < 0.0f || Dot(local - vertices[1], edge) > 0.0f) {
      return false;
    }
    if (edge.x == 0.0f && edge.y == 0.0f) {
      return fromStart.x == 0.0f && fromStart.y == 0.0f;
    }
  }
  return true;
}

bool PolygonShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                           int32_t /*childIndex*/) const {
  const float skin = shapeSkin;
  if (radius <= skin) {
    if (count == 2) {
      // The segment between the two vertices, crossed from either side and only between its
      // ends, exactly as a thin segment is: clipping against the two faces' half-planes would
      // leave their whole common line. The normal is the edge's unit normal on the side of the
      // ray's start: bit for bit the stored face normal of that side, wherever set-up could
      // normalise it.
      return internal::ThinPieceRayCast(hit, input, transform, vertices[0], vertices[1]);
    }
    return RayCastThin(*this, hit, input, transform);
  }
  return RayCastRounded(*this, hit, input, transform, radius - skin);
}

void PolygonShape::ComputeBounds(Aabb* box, const Transform& transform, int32_t /*childIndex*/,
                                 bool includeMargin) const {
  // Vertex 0 is read whatever count is; construction cleared it, so a polygon that was never set
  // up answers the box of its local origin.
  Vec2 lower = transform.Apply(vertices[0]);
  Vec2 upper = lower;
  for (int32_t i = 1; i < count; ++i) {
    const Vec2 w = transform.Apply(vertices[i]);
    lower = {std::min(lower.x, w.x), std::min(lower.y, w.y)};
    upper = {std::max(upper.x, w.x), std::max(upper.y, w.y)};
  }
  if (includeMargin) {
    const float margin = BoundsMargin();
    lower = {lower.x - margin, lower.y - margin};
    upper = {upper.x + margin, upper.y + margin};
  }
  box->lower = lower;
  box->upper = upper;
}

}  // namespace planar
