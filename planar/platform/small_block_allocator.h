// SmallBlockAllocator: the allocator of shape records that Clone takes storage from. This is the
// library's default implementation; blocks of a few fixed size classes are carved from larger
// chunks and recycled through per-class free lists.
#pragma once

#include <cstdint>

namespace planar {

class SmallBlockAllocator {
 public:
  SmallBlockAllocator();
  // Releases every chunk at once; small blocks still handed out become invalid. Blocks above
  // kMaxBlockSize are not tracked: give each back with Free before the allocator goes.
  ~SmallBlockAllocator();
  SmallBlockAllocator(const SmallBlockAllocator&) = delete;
  SmallBlockAllocator& operator=(const SmallBlockAllocator&) = delete;

  // Storage of at least `size` bytes (size >= 0), aligned for floats and pointers. Never null.
  // Sizes above the largest class come straight from AllocateMemory.
  [[nodiscard]] void* Allocate(int32_t size);
  // Gives a block back for reuse. `size` must be the size it was allocated with; null is ignored.
  void Free(void* block, int32_t size);

  // Block sizes of the classes, in bytes; the largest is kMaxBlockSize.
  static constexpr int32_t kClassCount = 14;
  static constexpr int32_t kMaxBlockSize = 640;
  // Bytes of each chunk that small blocks are carved from.
  static constexpr int32_t kChunkSize = 16 * 1024;

 private:
  struct Block;
  struct Chunk;

  Chunk* chunks_;
  int32_t chunkCount_;
  int32_t chunkCapacity_;
  Block* freeLists_[kClassCount];
};

}  // namespace planar
