// RayInput and RayHit: the ray that shape and tree ray casts take, and the hit a shape ray cast
// reports. Plain world-frame records, shared by the shapes and the broad phase.
#pragma once

#include "planar/common/geometry.h"

namespace planar {

// A ray in world coordinates: the points from + f*(to - from) for 0 <= f <= maxFraction.
struct RayInput {
  Vec2 from;
  Vec2 to;
  float maxFraction;
};

// Where a ray first meets a shape.
struct RayHit {
  Vec2 normal;     // unit surface normal at the hit, world frame
  float fraction;  // the hit point is from + fraction*(to - from)
};

}  // namespace planar
