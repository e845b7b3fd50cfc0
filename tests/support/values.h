// Test support: the special values and placements that many tests share.
#pragma once

#include <limits>

#include "planar/common/geometry.h"

namespace planar {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// No translation, no rotation: local and world frames coincide.
inline const Transform kIdentity{{0.0f, 0.0f}, {0.0f, 1.0f}};

// A value no routine under test writes: pre-fill an output with it and check it afterwards.
inline constexpr float kSentinel = -777.0f;

}  // namespace planar
