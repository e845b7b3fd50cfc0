/*
 * Tests PairFinder's buffer growth, what UpdatePairs reports and in what order, how destroyed
 * proxies are dropped, agreement with brute-force overlap checks under random and degenerate
 * input, and that steady steps allocate nothing. Scene points each proxy's user data at a slot of
 * a fixed array, so reported pointers map back to slot numbers no matter which ids the tree hands
 * out. Recorded reads the raw pair buffer before FindPairs sorts or UpdatePairs empties it. The
 * tests read public fields such as moveCount, pairs and tree directly, so they pin internal state
 * as well as callback results.
 */
#include "planar/collision/broad_phase/pair_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "planar/platform/memory.h"
#include "tests/support/boxes.h"
#include "tests/support/death_test.h"
#include "tests/support/values.h"

namespace planar {
namespace {

// Copies only the first pairCount entries; anything past them in the buffer is left over from
// earlier use and is not read.
std::vector<std::pair<int32_t, int32_t>> Recorded(const PairFinder& finder) {
  std::vector<std::pair<int32_t, int32_t>> recorded;
  for (int32_t i = 0; i < finder.pairCount; ++i) {
    recorded.emplace_back(finder.pairs[i].lowId, finder.pairs[i].highId);
  }
  return recorded;
}

// Proxies whose user data are their slots in a fixed array, so reported pairs map back to slots.
class Scene {
 public:
  // Keeping the id in ids[slot] lets later DestroyProxy and MoveProxy calls find the proxy by
  // slot.
  int32_t Create(int32_t slot, const Aabb& box) {
    ids[slot] = finder.CreateProxy(box, &slots[slot]);
    return ids[slot];
  }
  // The pairs of slots reported by UpdatePairs, (smaller, larger), in report order.
  std::vector<std::pair<int32_t, int32_t>> Update() {
    std::vector<std::pair<int32_t, int32_t>> reported;
    finder.UpdatePairs([&](void* a, void* b) {
      // The pointer difference from the start of slots is the slot index. min and max are needed
      // because the callback orders by id, and a reused id can put a later slot below an earlier
      // one.
      const int32_t slotA = static_cast<int32_t>(static_cast<int32_t*>(a) - slots);
      const int32_t slotB = static_cast<int32_t>(static_cast<int32_t*>(b) - slots);
      reported.emplace_back(std::min(slotA, slotB), std::max(slotA, slotB));
    });
    return reported;
  }

  // 1024 slots leave room for the 400 used by the random test.
  static constexpr int32_t kSlots = 1024;
  PairFinder finder;
  int32_t slots[kSlots] = {};
  int32_t ids[kSlots] = {};
};

TEST(PairFinderTest, NewPairFinderIsEmpty) {
  PairFinder finder;
  EXPECT_EQ(finder.moveCount, 0);
  EXPECT_EQ(finder.moveCapacity, 16);
  EXPECT_EQ(finder.pairCount, 0);
  EXPECT_EQ(finder.pairCapacity, 16);
  EXPECT_EQ(finder.proxyCount, 0);
  EXPECT_EQ(finder.tree.root, -1);
  EXPECT_EQ(finder.tree.nodeCapacity, 16);
  EXPECT_EQ(finder.tree.Validate(), 0);
}

// Ids 0 to 15 fill the initial 16 entries; id 16 triggers the doubling to 32. The two trailing 4s
// show duplicates are appended, not merged.
TEST(PairFinderTest, MarkMovedAppendsInCallOrderAndDoubles) {
  PairFinder finder;
  for (int32_t id = 0; id < 16; ++id) {
    finder.MarkMoved(id);
  }
  EXPECT_EQ(finder.moveCapacity, 16);
  finder.MarkMoved(16);
  EXPECT_EQ(finder.moveCapacity, 32);
  ASSERT_EQ(finder.moveCount, 17);
  for (int32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(finder.moves[i], i);
  }
  finder.MarkMoved(4);
  finder.MarkMoved(4);
  EXPECT_EQ(finder.moveCount, 19);
  EXPECT_EQ(finder.moves[17], 4);
  EXPECT_EQ(finder.moves[18], 4);
}

TEST(PairFinderTest, CollectPairOrdersIdsAndSkipsTheQueryingProxy) {
  struct Case {
    const char* name;
    int32_t queryProxyId;
    std::vector<int32_t> reported;
    std::vector<std::pair<int32_t, int32_t>> recorded;
  };
  // Query 3 reporting 7, 2 and 3 yields (3, 7) and (2, 3), with 3 itself skipped. Query 5
  // reporting -1 yields (-1, 5) because the comparison is signed.
  const Case cases[] = {
      {"LargerSmallerSelf", 3, {7, 2, 3}, {{3, 7}, {2, 3}}},
      {"NegativeIdComparesSigned", 5, {-1}, {{-1, 5}}},
      {"DuplicatesAreKept", 3, {7, 7}, {{3, 7}, {3, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PairFinder finder;
    finder.queryProxyId = c.queryProxyId;
    for (int32_t id : c.reported) {
      EXPECT_TRUE(finder.CollectPair(id));
    }
    EXPECT_EQ(Recorded(finder), c.recorded);
  }
}

TEST(PairFinderTest, SeventeenthPairDoublesTheBufferAndKeepsTheFirstSixteen) {
  PairFinder finder;
  finder.queryProxyId = 100;
  std::vector<std::pair<int32_t, int32_t>> expected;
  // Ids 0 to 15 fit the initial capacity, and id 16 doubles it. Each id is below 100, so every
  // pair comes out as (id, 100).
  for (int32_t id = 0; id < 17; ++id) {
    finder.CollectPair(id);
    expected.emplace_back(id, 100);
    EXPECT_EQ(finder.pairCapacity, id < 16 ? 16 : 32);
  }
  EXPECT_EQ(Recorded(finder), expected);
}

TEST(PairFinderTest, UpdatePairsReportsEachOverlapOnceThenNothing) {
  Scene scene;
  scene.Create(0, Box(0, 0, 2, 2));
  scene.Create(1, Box(1, 1, 3, 3));  // overlaps 0 and 2
  scene.Create(2, Box(2.5f, 2.5f, 4, 4));
  scene.Create(3, Box(4, 0, 5, 1));
  scene.Create(4, Box(5, 1, 6, 2));  // touches 3 at the corner (5, 1)
  EXPECT_EQ(scene.finder.proxyCount, 5);

  // 0 and 2 do not meet: 0 ends at 2 and 2 starts at 2.5.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {1, 2}, {3, 4}};
  std::vector<std::pair<int32_t, int32_t>> reported = scene.Update();
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(scene.finder.moveCount, 0);
  EXPECT_EQ(scene.finder.pairCount, 0);
  // Empty because the first Update cleared the move buffer and nothing has moved since.
  EXPECT_TRUE(scene.Update().empty());
}

TEST(PairFinderTest, OnlyReinsertedMovesAreMarked) {
  Scene scene;
  const int32_t a = scene.Create(0, Box(0, 0, 4, 4));
  scene.Create(1, Box(3, 3, 5, 5));
  // Clears the moves recorded by the two CreateProxy calls, so later move counts start from 0.
  scene.Update();

  scene.finder.MoveProxy(a, Box(1, 1, 2, 2));  // still inside: not re-inserted, not marked
  EXPECT_EQ(scene.finder.moveCount, 0);
  EXPECT_TRUE(scene.Update().empty());

  // The upper corner 4.5 lies outside the old box, so the tree re-inserts the proxy and MarkMoved
  // runs.
  scene.finder.MoveProxy(a, Box(3, 3, 4.5f, 4.5f));
  EXPECT_EQ(scene.finder.moveCount, 1);
  EXPECT_EQ(scene.Update(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST(PairFinderTest, DestroyedProxyIsNeverReportedEvenWhenMarkedMoved) {
  Scene scene;
  scene.Create(0, Box(0, 0, 2, 2));
  const int32_t doomed = scene.Create(1, Box(1, 1, 3, 3));
  // With this move and the explicit MarkMoved, the id now stands in the move buffer up to three
  // times. DestroyProxy must turn every copy into -1 for FindPairs to skip them.
  scene.finder.MoveProxy(doomed, Box(1.5f, 1.5f, 3.5f, 3.5f));
  scene.finder.MarkMoved(doomed);
  scene.finder.DestroyProxy(doomed);
  EXPECT_EQ(scene.finder.proxyCount, 1);
  EXPECT_TRUE(scene.Update().empty());

  // A new proxy that takes the freed id is reported with its own user data.
  scene.Create(2, Box(1, 1, 3, 3));
  // Only slot 2 is marked moved now, which is enough to report its overlap with slot 0.
  EXPECT_EQ(scene.Update(), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
}

TEST(PairFinderTest, PairsArriveInAscendingIdOrder) {
  Scene scene;
  for (int32_t slot = 0; slot < 30; ++slot) {
    scene.Create(slot, Box(0, 0, 1, 1));  // everything overlaps everything
  }
  std::vector<std::pair<int32_t, int32_t>> idPairs;
  scene.finder.UpdatePairs([&](void* a, void* b) {
    const int32_t slotA = static_cast<int32_t>(static_cast<int32_t*>(a) - scene.slots);
    const int32_t slotB = static_cast<int32_t>(static_cast<int32_t*>(b) - scene.slots);
    EXPECT_LT(scene.ids[slotA], scene.ids[slotB]);
    idPairs.emplace_back(scene.ids[slotA], scene.ids[slotB]);
  });
  // 30 mutually overlapping proxies give 30 * 29 / 2 = 435 pairs. Each is found once from each
  // member's query, so this also checks that the duplicates were removed.
  EXPECT_EQ(idPairs.size(), 30u * 29u / 2u);
  EXPECT_TRUE(std::is_sorted(idPairs.begin(), idPairs.end()));
  EXPECT_TRUE(std::adjacent_find(idPairs.begin(), idPairs.end()) == idPairs.end());
}

// A simulation-like driver: proxies appear, vanish and move at random; after each round the
// reported pairs must be exactly the overlapping pairs of live proxies with a moved member.
TEST(PairFinderRandomTest, UpdatePairsMatchesBruteForce) {
  // A fixed seed makes a failing round reproduce exactly.
  std::mt19937 random(77031);
  std::uniform_real_distribution<float> place(0, 60);
  std::uniform_real_distribution<float> size(0, 4);
  auto randomBox = [&] {
    const Vec2 lower{place(random), place(random)};
    return Aabb{lower, lower + Vec2{size(random), size(random)}};
  };

  Scene scene;
  std::vector<bool> live(Scene::kSlots, false);
  std::vector<bool> moved(Scene::kSlots, false);
  std::vector<Aabb> stored(Scene::kSlots);
  constexpr int32_t kUsedSlots = 400;
  for (int32_t round = 0; round < 60; ++round) {
    // Every tenth round moves so many proxies (some several times) that UpdatePairs sorts the
    // moves by place before querying.
    const int32_t operations = round % 10 == 0 ? 8000 : 40;
    for (int32_t op = 0; op < operations; ++op) {
      const int32_t slot = static_cast<int32_t>(random() % kUsedSlots);
      const uint32_t choice = random() % 10;
      // A slot that is not live is always created, whatever choice says. Otherwise choices 0 and 1
      // destroy, 2 and 3 shrink, and the rest shift.
      if (!live[slot]) {
        stored[slot] = randomBox();
        scene.Create(slot, stored[slot]);
        live[slot] = moved[slot] = true;
      } else if (choice < 2) {
        scene.finder.DestroyProxy(scene.ids[slot]);
        live[slot] = moved[slot] = false;
      } else {
        std::uniform_real_distribution<float> offset(-1, 1);
        const Vec2 shift{offset(random), offset(random)};
        const Aabb& old = stored[slot];
        // The shrink raises the lower corner by 10% of the extent and keeps the upper one, so the
        // new box lies inside the old one. The model then keeps the old stored box and leaves the
        // proxy unmarked, as the tree is expected not to re-insert it.
        const Aabb box = choice < 4 ? Aabb{old.lower + 0.1f * (old.upper - old.lower), old.upper}
                                    : Aabb{old.lower + shift, old.upper + shift};
        // A shift that comes out as exactly zero also counts as contained.
        const bool contained = !(box.lower.x < old.lower.x || box.lower.y < old.lower.y ||
                                 box.upper.x > old.upper.x || box.upper.y > old.upper.y);
        scene.finder.MoveProxy(scene.ids[slot], box);
        if (!contained) {
          stored[slot] = box;
          moved[slot] = true;
        }
      }
    }

    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t i = 0; i < kUsedSlots; ++i) {
      for (int32_t j = i + 1; j < kUsedSlots; ++j) {
        // This mirrors UpdatePairs' contract: both proxies live, at least one moved, and stored
        // boxes overlapping.
        if (live[i] && live[j] && (moved[i] || moved[j]) && Overlap(stored[i], stored[j])) {
          expected.emplace_back(i, j);
        }
      }
    }
    // Captured only for the failure message, since Update empties the move buffer.
    const int32_t movesBefore = scene.finder.moveCount;
    std::vector<std::pair<int32_t, int32_t>> reported = scene.Update();
    std::sort(reported.begin(), reported.end());
    ASSERT_EQ(reported, expected) << "round " << round << ", " << movesBefore << " moves";
    ASSERT_EQ(scene.finder.tree.Validate(), 0);
    ASSERT_EQ(scene.finder.proxyCount, std::count(live.begin(), live.end(), true));
    // UpdatePairs emptied the move buffer, so the model's moved flags start the next round clear
    // as well.
    std::fill(moved.begin(), moved.end(), false);
  }
}

// Enough proxies that UpdatePairs sorts their moves by place, some of them degenerate.
TEST(PairFinderTest, ManyMovesWithDegenerateBoxesMatchBruteForce) {
  const float nan = std::nanf("");
  // 70 * 70 = 4900 boxes spaced 1.5 apart and 2 wide, so each overlaps its neighbours, diagonals
  // included. Every seventh is a point box. With the infinite and NaN boxes, all 4902 are marked
  // moved, well above the sort threshold.
  constexpr int32_t kSide = 70;
  PairFinder finder;
  std::vector<Aabb> boxes;
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    const float x = static_cast<float>(i % kSide) * 1.5f;
    const float y = static_cast<float>(i / kSide) * 1.5f;
    boxes.push_back(i % 7 == 0 ? Box(x, y, x, y) : Box(x, y, x + 2, y + 2));  // some points
  }
  // Once the root box spans this box, the sort scale is 65535 divided by infinity, which is 0.
  // Every key coordinate then becomes infinity times 0, a NaN, which Cell maps to 0.
  boxes.push_back(Box(-kInfinity, -kInfinity, kInfinity, kInfinity));
  boxes.push_back(Box(nan, 0, 1, 1));
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) {
    ids.push_back(finder.CreateProxy(boxes[i], &boxes[i]));
  }
  // The NaN box is stored as the empty box, which only the infinite box reaches.
  boxes.back() = Box(kInfinity, kInfinity, -kInfinity, -kInfinity);
  std::vector<std::pair<const Aabb*, const Aabb*>> expected;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (Overlap(boxes[i], boxes[j])) {
        // The callback passes user data in id order, so the expected pair is ordered by id and not
        // by index.
        const bool inOrder = ids[i] < ids[j];
        expected.emplace_back(inOrder ? &boxes[i] : &boxes[j], inOrder ? &boxes[j] : &boxes[i]);
      }
    }
  }
  std::vector<std::pair<const Aabb*, const Aabb*>> reported;
  finder.UpdatePairs([&](void* a, void* b) {
    reported.emplace_back(static_cast<const Aabb*>(a), static_cast<const Aabb*>(b));
  });
  std::sort(expected.begin(), expected.end());
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported.size(), expected.size());
  EXPECT_TRUE(reported == expected);
  EXPECT_EQ(finder.tree.Validate(), 0);
}

// Once the pool and buffers have grown to fit a step, stepping allocates nothing: with few moves,
// and with enough that UpdatePairs sorts them by place.
TEST(PairFinderAllocationTest, SteadyStepsAllocateNothing) {
  struct Case {
    const char* name;
    int32_t proxies;  // all of them move every step
  };
  // 200 proxies stay below the place-sort threshold, while 1000 exceed it, so both paths of
  // FindPairs are covered.
  const Case cases[] = {{"FewMoves", 200}, {"MovesSortedByPlace", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0, 40);
    std::uniform_real_distribution<float> offset(-0.5f, 0.5f);
    PairFinder finder;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < c.proxies; ++i) {
      const Vec2 lower{place(random), place(random)};
      ids.push_back(finder.CreateProxy(Aabb{lower, lower + Vec2{1.5f, 1.5f}}, nullptr));
    }
    int32_t pairs = 0;
    auto step = [&] {
      for (int32_t id : ids) {
        const Aabb old = finder.tree.nodes[id].box;
        const Vec2 shift{offset(random), offset(random)};
        finder.MoveProxy(id, Aabb{old.lower + shift, old.upper + shift});
      }
      finder.UpdatePairs([&](void*, void*) { ++pairs; });
    };
    // The warm-up steps also allocate the place-sort scratch buffer in the 1000-proxy case.
    for (int32_t i = 0; i < 3; ++i) {
      step();  // grows the move and pair buffers to their working size
    }
    ASSERT_GT(pairs, 0);

    // The measured steps include a tree Query and RayCast, so those are held to no allocation too.
    const int64_t before = AllocationCount();
    for (int32_t i = 0; i < 10; ++i) {
      step();
      int32_t found = 0;
      // ++found > 0 is always true, so the query visits every overlapping proxy.
      finder.tree.Query(Aabb{{0, 0}, {40, 40}}, [&](int32_t) { return ++found > 0; });
      finder.tree.RayCast(RayInput{{0, 0}, {40, 40}, 1},
                          [&](const RayInput& in, int32_t) { return in.maxFraction; });
    }
    EXPECT_EQ(AllocationCount(), before);
    // A binary tree with n leaves has 2n - 1 nodes, so re-insertion must not leave stray nodes.
    EXPECT_LE(finder.tree.nodeCount, 2 * c.proxies - 1);
  }
}

TEST(PairFinderDeathTest, IdsThatAreNotLiveProxiesAreCaught) {
  PairFinder finder;
  const int32_t id = finder.CreateProxy(Box(0, 0, 1, 1), nullptr);
  finder.DestroyProxy(id);
  // After the first DestroyProxy the id is no longer live, so debug builds are expected to stop
  // both this second destroy and the move below.
  PLANAR_EXPECT_DEBUG_DEATH(finder.DestroyProxy(id), "");
  PLANAR_EXPECT_DEBUG_DEATH(finder.MoveProxy(id, Box(0, 0, 2, 2)), "");
}

}  // namespace
}  // namespace planar
