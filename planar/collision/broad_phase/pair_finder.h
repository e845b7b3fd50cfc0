// PairFinder: the broad phase's collector of candidate pairs. It owns a BoundsTree of proxies,
// remembers which proxies moved, and on UpdatePairs reports each pair of proxies whose stored boxes
// overlap and of which at least one moved, once.
#pragma once

#include <cstdint>

#include "planar/collision/broad_phase/bounds_tree.h"

namespace planar {

// A candidate pair of proxy ids, lowId < highId (signed comparison).
struct ProxyPair {
  int32_t lowId;
  int32_t highId;
};

// Not thread-safe: one thread at a time, since every query shares queryProxyId and the buffers.
class PairFinder {
 public:
  // An empty tree and two empty buffers with room for 16 entries each (contents not cleared);
  // proxyCount 0; queryProxyId is left unset.
  PairFinder();
  // Releases the move buffer, then the pair buffer, then the place-sort scratch buffer, then the
  // tree's pool.
  ~PairFinder();
  PairFinder(const PairFinder&) = delete;
  PairFinder& operator=(const PairFinder&) = delete;

  // Appends `proxyId` to the move buffer, doubling it when full. The same id may stand there
  // several times.
  void MarkMoved(int32_t proxyId);

  // Tree-query callback: records (min, max) of `proxyId` and queryProxyId, signed, doubling the
  // pair buffer when full; records nothing when `proxyId` equals queryProxyId. Duplicates are
  // recorded as they come. Always returns true, so the query goes on.
  bool CollectPair(int32_t proxyId);

  // Adds a proxy with `box` to the tree (see BoundsTree::CreateProxy), marks it moved and returns
  // its id. proxyCount counts the live proxies.
  [[nodiscard]] int32_t CreateProxy(const Aabb& box, void* userData);

  // Removes a live proxy from the tree and drops its pending moves, so no later UpdatePairs
  // reports it.
  void DestroyProxy(int32_t proxyId);

  // Gives a live proxy the box `box` (see BoundsTree::MoveProxy) and marks it moved when the tree
  // re-inserted it.
  void MoveProxy(int32_t proxyId, const Aabb& box);

  // Queries the tree with the stored box of every proxy moved since the last call and calls
  // `callback(void* userDataA, void* userDataB)` once for each pair of distinct live proxies whose
  // stored boxes overlap (touching counts) and of which at least one moved: userDataA belongs to
  // the smaller id, userDataB to the larger. Pairs come in ascending (lowId, highId) order. Then
  // empties the move and pair buffers, keeping their capacity: a second call with nothing moved
  // reports nothing. The callback must not change the pair finder. After the buffers have grown
  // to fit a step, no call allocates.
  //
  //   PairFinder finder;
  //   const int32_t a = finder.CreateProxy(Aabb{{0, 0}, {1, 1}}, &bodyA);
  //   const int32_t b = finder.CreateProxy(Aabb{{3, 0}, {4, 1}}, &bodyB);
  //   finder.MoveProxy(b, Aabb{{0.5f, 0}, {1.5f, 1}});
  //   finder.UpdatePairs([&](void* first, void* second) {
  //     BeginContact(static_cast<Body*>(first), static_cast<Body*>(second));  // bodyA, bodyB
  //   });
  template <typename F>
  void UpdatePairs(F&& callback);

  BoundsTree tree;       // the proxies, constructed first and destroyed last
  int32_t proxyCount;    // live proxies: CreateProxy adds one, DestroyProxy takes one away
  int32_t* moves;        // ids marked moved since the last UpdatePairs, in call order
  int32_t moveCapacity;  // entries in `moves`
  int32_t moveCount;     // entries of `moves` in use
  ProxyPair* pairs;      // pairs recorded by CollectPair, in call order
  int32_t pairCapacity;  // entries in `pairs`
  int32_t pairCount;     // entries of `pairs` in use
  int32_t queryProxyId;  // the proxy whose query is under way

 private:
  // A moved proxy with its place in the world, as a Morton code: what SortMovesByPlace sorts.
  struct PlaceSortEntry;

  // Queries the tree with the stored box of every moved proxy, empties the move buffer and leaves
  // in `pairs` each pair found exactly once, in ascending (lowId, highId) order. The part of
  // UpdatePairs that does not depend on its callback.
  void FindPairs();
  // Sorts the moved ids in place so that consecutive queries visit neighbouring parts of the tree.
  void SortMovesByPlace();

  PlaceSortEntry* sortEntries;  // scratch for SortMovesByPlace, null until the first place sort
  int32_t sortCapacity;         // entries in `sortEntries`
};

template <typename F>
void PairFinder::UpdatePairs(F&& callback) {
  FindPairs();
  for (int32_t i = 0; i < pairCount; ++i) {
    callback(tree.nodes[pairs[i].lowId].userData, tree.nodes[pairs[i].highId].userData);
  }
  pairCount = 0;
}

}  // namespace planar
