#include "planar/platform/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace planar {
namespace {

// Callers use a zero-byte block without a test and free it later; null is freed as a no-op.
TEST(MemoryTest, ZeroBytesAndNull) {
  void* block = AllocateMemory(0);
  EXPECT_NE(block, nullptr);
  FreeMemory(block);
  FreeMemory(nullptr);
}

TEST(MemoryTest, BlockHoldsTheBytesAskedForAndIsAlignedForAnyType) {
  for (const int32_t size : {1, 7, 64, 1000, 1 << 20}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(AllocateMemory(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0xA5, static_cast<size_t>(size));
    EXPECT_EQ(block[size - 1], 0xA5);
    FreeMemory(block);
  }
}

}  // namespace
}  // namespace planar
