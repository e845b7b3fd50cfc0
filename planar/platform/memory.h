// General memory services of the collision layer: blocks for polyline vertex arrays, the tree's
// node pool and the pair finder's buffers.
#pragma once

#include <cstdint>

namespace planar {

// A block of at least `size` bytes (size >= 0), aligned for any fundamental type, contents
// undefined. Never returns null: when the system has no memory left it prints a message to
// stderr and aborts the process.
[[nodiscard]] void* AllocateMemory(int32_t size);

// Calls of AllocateMemory made so far by the calling thread. Tests read it before and after an
// operation to prove that the operation allocated nothing.
[[nodiscard]] int64_t AllocationCount();

// Releases a block from AllocateMemory, each block once. Null is accepted and does nothing.
void FreeMemory(void* block);

}  // namespace planar
