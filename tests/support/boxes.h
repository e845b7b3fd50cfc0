// Test support: boxes for the broad-phase tests, and the overlap test their brute-force references
// use.
#pragma once

#include "planar/common/geometry.h"

namespace planar {

inline Aabb Box(float lowerX, float lowerY, float upperX, float upperY) {
  return Aabb{{lowerX, lowerY}, {upperX, upperY}};
}

// Inclusive overlap, written independently of the tree's own test.
inline bool Overlap(const Aabb& a, const Aabb& b) {
  return !(a.upper.x < b.lower.x || b.upper.x < a.lower.x || a.upper.y < b.lower.y ||
           b.upper.y < a.lower.y);
}

}  // namespace planar
