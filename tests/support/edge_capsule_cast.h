// Test support: the plain rule that rounded casts are held to, bit for bit. Each rounded piece is a
// stack CapsuleShape of radius `rounding` (the shape's radius less shapeSkin) cast through
// CapsuleShape::RayCast.
#pragma once

#include <cstdint>

#include "planar/collision/shapes/capsule_shape.h"
#include "planar/collision/shapes/polygon_shape.h"
#include "planar/collision/shapes/shape.h"
#include "tests/support/ray_cases.h"

namespace planar {

// The plain rule for one piece from `start` to `end`.
inline bool CapsuleCast(float rounding, Vec2 start, Vec2 end, RayHit* hit, const RayInput& input,
                        const Transform& transform) {
  CapsuleShape capsule;
  capsule.SetEndpoints(rounding, start, end);
  return capsule.RayCast(hit, input, transform, 0);
}

// The rule documented in polygon_shape.h: every edge's capsule in index order, the strictly nearest
// hit kept, so the lowest edge wins on equal fractions. `hit` is written only on a hit.
inline bool NearestEdgeCapsuleCast(const PolygonShape& polygon, float rounding, RayHit* hit,
                                   const RayInput& input, const Transform& transform) {
  bool found = false;
  RayHit best = kSentinelHit;
  for (int32_t i = 0; i < polygon.count; ++i) {
    RayHit edgeHit = kSentinelHit;
    if (CapsuleCast(rounding, polygon.vertices[i], polygon.vertices[(i + 1) % polygon.count],
                    &edgeHit, input, transform) &&
        (!found || edgeHit.fraction < best.fraction)) {
      best = edgeHit;
      found = true;
    }
  }
  if (found) {
    *hit = best;
  }
  return found;
}

}  // namespace planar
