#include "planar/platform/small_block_allocator.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "planar/platform/memory.h"

namespace planar {

namespace {

// Block sizes of the classes; multiples of 16 so every block is aligned like the chunk itself
// (malloc alignment), which covers floats and pointers.
constexpr int32_t kBlockSizes[SmallBlockAllocator::kClassCount] = {
    16, 32, 64, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512, 640};
static_assert(kBlockSizes[SmallBlockAllocator::kClassCount - 1] ==
              SmallBlockAllocator::kMaxBlockSize);
static_assert(SmallBlockAllocator::kChunkSize >= SmallBlockAllocator::kMaxBlockSize);

// Index of the smallest class holding `size` bytes (size <= kMaxBlockSize).
int32_t ClassOf(int32_t size) {
  int32_t index = 0;
  while (kBlockSizes[index] < size) {
    ++index;
  }
  return index;
}

constexpr int32_t kInitialChunkCapacity = 16;

}  // namespace

struct SmallBlockAllocator::Block {
  Block* next;
};

// A chunk of kChunkSize bytes carved into blocks of one class; the allocator frees it at the end.
struct SmallBlockAllocator::Chunk {
  Block* blocks;
};

SmallBlockAllocator::SmallBlockAllocator()
    : chunks_(static_cast<Chunk*>(AllocateMemory(kInitialChunkCapacity * sizeof(Chunk)))),
      chunkCount_(0),
      chunkCapacity_(kInitialChunkCapacity) {
  for (Block*& head : freeLists_) {
    head = nullptr;
  }
}

SmallBlockAllocator::~SmallBlockAllocator() {
  for (int32_t i = 0; i < chunkCount_; ++i) {
    FreeMemory(chunks_[i].blocks);
  }
  FreeMemory(chunks_);
}

void* SmallBlockAllocator::Allocate(int32_t size) {
  assert(size >= 0);
  if (size > kMaxBlockSize) {
    return AllocateMemory(size);
  }
  const int32_t index = ClassOf(size);
  if (freeLists_[index] == nullptr) {
    if (chunkCount_ == chunkCapacity_) {
      Chunk* old = chunks_;
      chunkCapacity_ *= 2;
      chunks_ =
          static_cast<Chunk*>(AllocateMemory(chunkCapacity_ * static_cast<int32_t>(sizeof(Chunk))));
      std::memcpy(chunks_, old, chunkCount_ * sizeof(Chunk));
      FreeMemory(old);
    }
    // Carve a fresh chunk into blocks of this class and thread them onto the free list.
    const int32_t blockSize = kBlockSizes[index];
    const int32_t blockCount = kChunkSize / blockSize;
    auto* bytes = static_cast<unsigned char*>(AllocateMemory(kChunkSize));
    for (int32_t i = 0; i < blockCount - 1; ++i) {
      reinterpret_cast<Block*>(bytes + i * blockSize)->next =
          reinterpret_cast<Block*>(bytes + (i + 1) * blockSize);
    }
    reinterpret_cast<Block*>(bytes + (blockCount - 1) * blockSize)->next = nullptr;
    Chunk& chunk = chunks_[chunkCount_++];
    chunk.blocks = reinterpret_cast<Block*>(bytes);
    freeLists_[index] = chunk.blocks;
  }
  Block* block = freeLists_[index];
  freeLists_[index] = block->next;
  return block;
}

void SmallBlockAllocator::Free(void* block, int32_t size) {
  if (block == nullptr) {
    return;
  }
  assert(size >= 0);
  if (size > kMaxBlockSize) {
    FreeMemory(block);
    return;
  }
  const int32_t index = ClassOf(size);
  auto* freed = static_cast<Block*>(block);
  freed->next = freeLists_[index];
  freeLists_[index] = freed;
}

}  // namespace planar
