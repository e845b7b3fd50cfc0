#include "planar/common/geometry.h"

#include <gtest/gtest.h>

namespace planar {
namespace {

TEST(Vec2Test, NormalizeReturnsFormerLength) {
  Vec2 v{3.0f, 4.0f};
  EXPECT_EQ(v.Normalize(), 5.0f);
  EXPECT_EQ(v.x, 3.0f * (1.0f / 5.0f));
  EXPECT_EQ(v.y, 4.0f * (1.0f / 5.0f));
}

}  // namespace
}  // namespace planar
