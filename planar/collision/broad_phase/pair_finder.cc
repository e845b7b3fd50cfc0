#include "planar/collision/broad_phase/pair_finder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "planar/platform/memory.h"

namespace planar {

struct PairFinder::PlaceSortEntry {
  uint32_t key;     // Morton code of the proxy's lower corner; UINT32_MAX for a dropped move
  int32_t proxyId;  // the moved id, -1 for a dropped move
};

namespace {

constexpr int32_t kInitialBufferCapacity = 16;

// Below this many moved proxies the nodes their queries touch stay in cache whatever the order,
// and sorting them by place would cost more than it saves. Measured on the standard step (10% of
// the proxies moving), sorting changes the pair phase by +9% at 100 moves, +4% at 300, 0 at 400,
// -3% at 500, -9% at 1000 and -25% at 3000.
constexpr int32_t kPlaceSortThreshold = 512;

// Grid cells per side of the tree's box for the sort key: 16 bits per axis.
constexpr float kCellsPerSide = 65535.0f;

// A grid coordinate in [0, 65535] from a scaled position; NaN and negatives give 0.
uint32_t Cell(float scaled) {
  if (!(scaled > 0.0f)) {
    return 0;
  }
  return scaled < kCellsPerSide ? static_cast<uint32_t>(scaled) : 65535u;
}

// Morton code of a cell: the bits of x and y interleaved, so that cells close in the code are
// close in the plane.
uint32_t InterleaveBits(uint32_t x, uint32_t y) {
  auto spread = [](uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
  };
  return spread(x) | (spread(y) << 1);
}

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
  sortEntries = nullptr;
  sortCapacity = 0;
}

PairFinder::~PairFinder() {
  FreeMemory(moves);
  FreeMemory(pairs);
  FreeMemory(sortEntries);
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

void PairFinder::FindPairs() {
  SortMovesByPlace();
  for (int32_t i = 0; i < moveCount; ++i) {
    queryProxyId = moves[i];
    // Entries of destroyed proxies are left as -1.
    if (queryProxyId == -1) {
      continue;
    }
    tree.Query(tree.nodes[queryProxyId].box,
               [this](int32_t proxyId) { return CollectPair(proxyId); });
  }
  moveCount = 0;

  std::sort(pairs, pairs + pairCount, [](const ProxyPair& p, const ProxyPair& q) {
    return p.lowId < q.lowId || (p.lowId == q.lowId && p.highId < q.highId);
  });
  const ProxyPair* end =
      std::unique(pairs, pairs + pairCount, [](const ProxyPair& p, const ProxyPair& q) {
        return p.lowId == q.lowId && p.highId == q.highId;
      });
  pairCount = static_cast<int32_t>(end - pairs);
}

void PairFinder::SortMovesByPlace() {
  if (moveCount < kPlaceSortThreshold || tree.root == -1) {
    return;
  }
  // Scratch only: nothing in it outlives the sort, so a short buffer is replaced, not grown.
  if (sortCapacity < moveCount) {
    FreeMemory(sortEntries);
    sortCapacity = moveCapacity;
    sortEntries = static_cast<PlaceSortEntry*>(
        AllocateMemory(sortCapacity * static_cast<int32_t>(sizeof(PlaceSortEntry))));
  }
  PlaceSortEntry* entries = sortEntries;
  const Aabb world = tree.nodes[tree.root].box;
  const Vec2 scale{kCellsPerSide / (world.upper.x - world.lower.x),
                   kCellsPerSide / (world.upper.y - world.lower.y)};
  for (int32_t i = 0; i < moveCount; ++i) {
    const int32_t proxyId = moves[i];
    uint32_t key = UINT32_MAX;  // dropped entries go last
    if (proxyId != -1) {
      const Aabb& box = tree.nodes[proxyId].box;
      key = InterleaveBits(Cell((box.lower.x - world.lower.x) * scale.x),
                           Cell((box.lower.y - world.lower.y) * scale.y));
    }
    entries[i] = PlaceSortEntry{key, proxyId};
  }
  std::sort(entries, entries + moveCount,
            [](const PlaceSortEntry& a, const PlaceSortEntry& b) { return a.key < b.key; });
  for (int32_t i = 0; i < moveCount; ++i) {
    moves[i] = entries[i].proxyId;
  }
}

}  // namespace planar
