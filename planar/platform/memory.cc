#include "planar/platform/memory.h"

#include <cstdio>
#include <cstdlib>

namespace planar {
namespace {

// Per thread, so that counting needs neither a lock nor an atomic operation.
thread_local int64_t allocationCount = 0;

}  // namespace

void* AllocateMemory(int32_t size) {
  ++allocationCount;
  // malloc(0) may return null; ask for at least one byte so a null result always means failure.
  const size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
  void* block = std::malloc(bytes);
  if (block == nullptr) {
    std::fprintf(stderr, "planar: out of memory allocating %d bytes\n", size);
    std::abort();
  }
  return block;
}

int64_t AllocationCount() {
  return allocationCount;
}

void FreeMemory(void* block) {
  std::free(block);
}

}  // namespace planar
