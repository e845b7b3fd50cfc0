#include "planar/collision/shapes/shape.h"

#include <gtest/gtest.h>

#include "planar/collision/shapes/circle_shape.h"
#include "planar/common/settings.h"
#include "planar/platform/small_block_allocator.h"
#include "tests/support/scoped_skin.h"

namespace planar {
namespace {

// Restores shapeSkin after each test that changes it.
class ShapeSkinTest : public ::testing::Test {
 private:
  ScopedSkin skin_;
};

// The margin is shared by every kind; a circle stands in for all of them.
TEST_F(ShapeSkinTest, BoundsMarginIsTheRadiusUpToTheSkinAndTheExcessBeyondIt) {
  struct Case {
    const char* name;
    float skin;
    float radius;
    float margin;
  };
  const Case cases[] = {
      {"radius equal to a unit skin", 1.0f, 1.0f, 1.0f},
      {"radius equal to a small skin", 0.01f, 0.01f, 0.01f},
      {"radius 3, skin 1", 1.0f, 3.0f, 2.0f},
      {"radius 0.5, skin 1", 1.0f, 0.5f, 0.5f},
      {"radius 0, skin 1", 1.0f, 0.0f, 0.0f},
      {"zero skin", 0.0f, 0.75f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shapeSkin = c.skin;
    CircleShape shape;
    shape.radius = c.radius;
    EXPECT_EQ(shape.BoundsMargin(), c.margin);
  }
}

TEST_F(ShapeSkinTest, BoundsMarginReadsTheSkinAtEveryCall) {
  CircleShape shape;
  shape.radius = 3.0f;
  shapeSkin = 1.0f;
  EXPECT_EQ(shape.BoundsMargin(), 2.0f);
  shapeSkin = 2.5f;
  EXPECT_EQ(shape.BoundsMargin(), 0.5f);
}

TEST_F(ShapeSkinTest, CircleDefaultsIgnoreTheSkin) {
  shapeSkin = 0.75f;
  const CircleShape circle;
  EXPECT_EQ(circle.type, ShapeType::Circle);
  EXPECT_EQ(circle.radius, 0.0f);
  EXPECT_EQ(circle.center, (Vec2{0.0f, 0.0f}));
}

TEST_F(ShapeSkinTest, CloneKeepsTheSourceRadiusWhateverTheSkin) {
  SmallBlockAllocator allocator;
  CircleShape source;
  source.radius = 2.5f;
  source.center = {1.0f, -3.0f};
  for (const float skin : {0.0f, 2.5f, 7.0f}) {
    SCOPED_TRACE(skin);
    shapeSkin = skin;
    Shape* clone = source.Clone(&allocator);
    EXPECT_EQ(clone->type, ShapeType::Circle);
    EXPECT_EQ(clone->radius, 2.5f);
    clone->~Shape();
    allocator.Free(clone, static_cast<int32_t>(sizeof(CircleShape)));
  }
}

}  // namespace
}  // namespace planar
