#include "planar/platform/small_block_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace planar {
namespace {

constexpr int32_t kLargest = SmallBlockAllocator::kMaxBlockSize;

bool AlignedForFloatsAndPointers(const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  return address % alignof(float) == 0 && address % alignof(void*) == 0;
}

TEST(SmallBlockAllocatorTest, FreedBlockIsReusedForTheSameSize) {
  SmallBlockAllocator allocator;
  for (const int32_t size : {0, 1, 24, 100, kLargest}) {
    SCOPED_TRACE(size);
    void* first = allocator.Allocate(size);
    void* second = allocator.Allocate(size);
    allocator.Free(first, size);
    void* again = allocator.Allocate(size);
    EXPECT_EQ(again, first);
    allocator.Free(again, size);
    allocator.Free(second, size);
  }
  allocator.Free(nullptr, 8);  // ignored
}

// Blocks of every size up to one past the largest class, two of each, all live at once: each is
// aligned, writable over its whole size and disjoint from every other.
TEST(SmallBlockAllocatorTest, LiveBlocksOfEverySizeAreAlignedAndDisjoint) {
  SmallBlockAllocator allocator;
  struct Live {
    unsigned char* block;
    int32_t size;
  };
  std::vector<Live> live;
  for (int32_t size = 0; size <= kLargest + 1; ++size) {
    for (int copy = 0; copy < 2; ++copy) {
      auto* block = static_cast<unsigned char*>(allocator.Allocate(size));
      ASSERT_NE(block, nullptr) << "size " << size;
      EXPECT_TRUE(AlignedForFloatsAndPointers(block)) << "size " << size;
      std::memset(block, 0x5A, static_cast<size_t>(size));
      live.push_back({block, size});
    }
  }

  std::vector<Live> byAddress = live;
  std::sort(byAddress.begin(), byAddress.end(), [](const Live& l, const Live& r) {
    return reinterpret_cast<uintptr_t>(l.block) < reinterpret_cast<uintptr_t>(r.block);
  });
  for (size_t i = 1; i < byAddress.size(); ++i) {
    const Live& before = byAddress[i - 1];
    EXPECT_LE(reinterpret_cast<uintptr_t>(before.block) + static_cast<uintptr_t>(before.size),
              reinterpret_cast<uintptr_t>(byAddress[i].block))
        << "a block of size " << before.size << " overlaps one of size " << byAddress[i].size;
  }

  // Blocks above the largest class come from the general heap and go back to it through Free.
  // The small ones stay live: the destructor releases their chunks (the leak checker of the
  // sanitizer build sees anything it misses).
  for (const Live& l : live) {
    if (l.size > kLargest) {
      allocator.Free(l.block, l.size);
    }
  }
}

TEST(SmallBlockAllocatorTest, LargeBlocksAreUsableOverTheirWholeSize) {
  SmallBlockAllocator allocator;
  for (const int32_t size : {kLargest + 1, 4096, 1 << 20}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(allocator.Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AlignedForFloatsAndPointers(block));
    std::memset(block, 0xC3, static_cast<size_t>(size));
    allocator.Free(block, size);
  }
}

// Random allocations and frees with a fixed seed. Every block is filled with its own tag and
// checked when freed, so blocks handed out twice or overlapping show up as a changed tag.
TEST(SmallBlockAllocatorTest, SurvivesAMillionMixedOperations) {
  constexpr int kSlots = 1024;
  constexpr int kOperations = 1'000'000;
  // A few sizes above the largest class mix general-heap blocks in.
  constexpr int32_t kMaxSize = kLargest + 64;

  struct Slot {
    unsigned char* block = nullptr;
    int32_t size = 0;
    unsigned char tag = 0;
  };
  std::vector<Slot> slots(kSlots);
  std::array<unsigned char, kMaxSize> expected{};
  std::mt19937 random(20240517u);
  std::uniform_int_distribution<int> pickSlot(0, kSlots - 1);
  std::uniform_int_distribution<int32_t> pickSize(0, kMaxSize);

  SmallBlockAllocator allocator;
  int corrupted = 0;
  for (int op = 0; op < kOperations; ++op) {
    Slot& slot = slots[static_cast<size_t>(pickSlot(random))];
    if (slot.block == nullptr) {
      slot.size = pickSize(random);
      slot.tag = static_cast<unsigned char>(op);
      slot.block = static_cast<unsigned char*>(allocator.Allocate(slot.size));
      std::memset(slot.block, slot.tag, static_cast<size_t>(slot.size));
    } else {
      std::memset(expected.data(), slot.tag, static_cast<size_t>(slot.size));
      if (std::memcmp(slot.block, expected.data(), static_cast<size_t>(slot.size)) != 0) {
        ++corrupted;
      }
      allocator.Free(slot.block, slot.size);
      slot.block = nullptr;
    }
  }
  EXPECT_EQ(corrupted, 0);
  for (Slot& slot : slots) {
    allocator.Free(slot.block, slot.size);
  }
}

}  // namespace
}  // namespace planar
