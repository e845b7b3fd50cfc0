#include "planar/collision/broad_phase/pair_finder.h"

#include <cstring>

#include "planar/platform/memory.h"

namespace planar {
namespace {

constexpr int32_t kInitialBufferCapacity = 16;

// Doubles the buffer at *entries of *capacity entries, keeping the first `count` entries.
template <typename T>
void GrowBuffer(T** entries, int32_t* capacity, int32_t count) {
  T* oldEntries = *entries;
  *capacity *= 2;
  *entries = static_cast<T*>(AllocateMemory(*capacity * static_cast<int32_t>(sizeof(T))));
  std::memcpy(static_cast<void*>(*entries), oldEntries, count * sizeof(T));
  FreeMemory(oldEntries);
}

}  // namespace

PairFinder::PairFinder() {
  proxyCount = 0;
  pairCapacity = kInitialBufferCapacity;
  pairCount = 0;
  pairs = static_cast<ProxyPair*>(
      AllocateMemory(kInitialBufferCapacity * static_cast<int32_t>(sizeof(ProxyPair))));
  moveCapacity = kInitialBufferCapacity;
  moveCount = 0;
  moves = static_cast<int32_t*>(
      AllocateMemory(kInitialBufferCapacity * static_cast<int32_t>(sizeof(int32_t))));
}

PairFinder::~PairFinder() {
  FreeMemory(moves);
  FreeMemory(pairs);
}

void PairFinder::MarkMoved(int32_t proxyId) {
  if (moveCount == moveCapacity) {
    GrowBuffer(&moves, &moveCapacity, moveCount);
  }
  moves[moveCount] = proxyId;
  ++moveCount;
}

bool PairFinder::CollectPair(int32_t proxyId) {
  if (proxyId == queryProxyId) {
    return true;
  }
  if (pairCount == pairCapacity) {
    GrowBuffer(&pairs, &pairCapacity, pairCount);
  }
  pairs[pairCount] = ProxyPair{proxyId < queryProxyId ? proxyId : queryProxyId,
                               proxyId < queryProxyId ? queryProxyId : proxyId};
  ++pairCount;
  return true;
}

int32_t PairFinder::CreateProxy(const Aabb& box, void* userData) {
  const int32_t proxyId = tree.CreateProxy(box, userData);
  ++proxyCount;
  MarkMoved(proxyId);
  return proxyId;
}

void PairFinder::DestroyProxy(int32_t proxyId) {
  for (int32_t i = 0; i < moveCount; ++i) {
    if (moves[i] == proxyId) {
      moves[i] = -1;
    }
  }
  tree.DestroyProxy(proxyId);
  --proxyCount;
}

void PairFinder::MoveProxy(int32_t proxyId, const Aabb& box) {
  if (tree.MoveProxy(proxyId, box)) {
    MarkMoved(proxyId);
  }
}

void PairFinder::SortMovesByPlace() {}

}  // namespace planar
