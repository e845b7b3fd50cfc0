// Process-wide state of the collision layer: the shapeSkin setting and the three statistics of
// the distance routine. Plain variables, read afresh at every use; change them only while no query
// runs on another thread.
#pragma once

#include <cstdint>

namespace planar {

// Default radius of newly constructed segment, polygon, polyline and capsule shapes, and the
// dividing line between thin and rounded: a segment or polygon whose radius exceeds it is treated
// as rounded by (radius - shapeSkin). Length units; starts at 0.01 (one centimetre in metres).
extern float shapeSkin;

// Statistics of ComputeDistance: calls, total iterations, and the most iterations of one call.
// All start at zero; the caller may reset them.
extern int32_t gjkCallCount;
extern int32_t gjkIterationCount;
extern int32_t gjkMaxIterations;

}  // namespace planar
