#include "planar/collision/shapes/polygon_shape.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "planar/collision/shapes/capsule_shape.h"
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

    if (lower > upper) {
      return false;
    }
  }

  // No face entered after the start: the ray starts inside or on the boundary.
  if (entryFace < 0) {
    return false;
  }

  hit->normal = transform.rotation.Rotate(polygon.normals[entryFace]);
  hit->fraction = lower;
  return true;
}

// Slack of the test that lets the rounded ray cast skip an edge. A capsule cast reports its hit at
// a point within its radius of the core up to rounding. Relative to the distances from the ray
// start, that rounding reaches about 1e-3 in the worst case (a ray grazing an end cap, where the
// entry comes from the root of a difference of near-equal squares); kEdgeSkipSlack is several
// times that. The flat sides are built in world coordinates, so their ends also carry the
// rounding of those coordinates; kEdgeSkipCoordinateSlack is many float steps of them.
constexpr float kEdgeSkipSlack = 1.0f / 128.0f;
constexpr float kEdgeSkipCoordinateSlack = 16.0f * kEpsilon;

// Nearest hit over capsules of radius `rounding` around the edges, the lowest edge winning ties:
// exactly the nearest of the edge capsules' own ray casts. An edge whose two ends both lie clearly
// farther than `rounding` from the ray's line, on the same side, cannot be hit and is skipped
// without its cast.
bool RayCastRounded(const PolygonShape& polygon, RayHit* hit, const RayInput& input,
                    const Transform& transform, float rounding) {
  const Vec2 d = input.to - input.from;
  const float rayLength = d.Length();

  // For each vertex: its world position relative to the ray start, |d| times its signed distance
  // from the ray's line, and a bound on its distance from the start.
  float side[kMaxPolygonVertices];
  float reach[kMaxPolygonVertices];
  for (int32_t i = 0; i < polygon.count; ++i) {
    const Vec2 offset = transform.Apply(polygon.vertices[i]) - input.from;
    side[i] = Cross(d, offset);
    reach[i] = std::fabs(offset.x) + std::fabs(offset.y);
  }
  const float rayReach = rayLength * input.maxFraction;
  const float startSize = std::fabs(input.from.x) + std::fabs(input.from.y);

  CapsuleShape edgeCapsule;
  edgeCapsule.radius = rounding;

  RayHit best;
  bool found = false;
  for (int32_t i = 0; i < polygon.count; ++i) {
    const int32_t j = NextVertex(i, polygon.count);
    // |d| times the clearance beyond which the edge's capsule cannot report a hit. Written so
    // that a NaN anywhere keeps the edge.
    const float edgeReach = std::max(reach[i], reach[j]) + rounding;
    const float slack = kEdgeSkipSlack * (edgeReach + rayReach) +
                        kEdgeSkipCoordinateSlack * (edgeReach + startSize);
    const float clearance = (rounding + slack) * rayLength;
    if ((side[i] > clearance && side[j] > clearance) ||
        (side[i] < -clearance && side[j] < -clearance)) {
      continue;
    }

    edgeCapsule.start = polygon.vertices[i];
    edgeCapsule.end = polygon.vertices[j];
    RayHit edgeHit;
    if (!edgeCapsule.RayCast(&edgeHit, input, transform, 0)) {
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

PolygonShape& PolygonShape::operator=(const PolygonShape& source) {
  type = source.type;
  radius = source.radius;
  centroid = source.centroid;
  std::copy(source.vertices, source.vertices + kMaxPolygonVertices, vertices);
  std::copy(source.normals, source.normals + kMaxPolygonVertices, normals);
  count = source.count;
  return *this;
}

Shape* PolygonShape::Clone(SmallBlockAllocator* allocator) const {
  void* storage = allocator->Allocate(static_cast<int32_t>(sizeof(PolygonShape)));
  auto* clone = new (storage) PolygonShape();
  *clone = *this;
  return clone;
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
  const float skin = shapeSkin;
  for (int32_t i = 0; i < count; ++i) {
    const Vec2 vertex = vertices[i];
    const float faceValue =
        (local.x - vertex.x) * normals[i].x + (local.y - vertex.y) * normals[i].y;
    // Written so that a NaN face value counts as outside.
    if (faceValue <= 0.0f) {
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
  return true;
}

bool PolygonShape::RayCast(RayHit* hit, const RayInput& input, const Transform& transform,
                           int32_t /*childIndex*/) const {
  const float skin = shapeSkin;
  if (radius <= skin) {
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
