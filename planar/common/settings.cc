#include "planar/common/settings.h"

namespace planar {

// Small enough to be invisible at everyday scales in metres, large enough to keep thin shapes
// apart by a margin that absorbs single-precision rounding of nearby surfaces.
float shapeSkin = 0.01f;

int32_t gjkCallCount = 0;
int32_t gjkIterationCount = 0;
int32_t gjkMaxIterations = 0;

}  // namespace planar
