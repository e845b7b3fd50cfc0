#include "planar/collision/broad_phase/bounds_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/boxes.h"
#include "tests/support/death_test.h"
#include "tests/support/values.h"

namespace planar {
namespace {

bool SameBits(const Aabb& a, const Aabb& b) {
  return std::memcmp(&a, &b, sizeof(Aabb)) == 0;
}

Aabb Union(const Aabb& a, const Aabb& b) {
  Aabb result;
  result.Enclose(a, b);
  return result;
}

// Whether the segment from p to p + t*d, 0 <= t <= tMax, meets `box` grown by `grow` on every
// side (a negative `grow` shrinks it). Slab test in double precision; for a finite segment an
// infinite bound gives an infinite crossing parameter, never inf - inf.
bool SegmentMeetsBox(Vec2 from, Vec2 to, double tMax, const Aabb& box, double grow) {
  const double p[2] = {from.x, from.y};
  const double d[2] = {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y};
  const double lower[2] = {box.lower.x - grow, box.lower.y - grow};
  const double upper[2] = {box.upper.x + grow, box.upper.y + grow};
  double tEnter = 0.0;
  double tExit = tMax;
  for (int axis = 0; axis < 2; ++axis) {
    if (lower[axis] > upper[axis]) {
      return false;
    }
    if (d[axis] == 0.0) {
      if (p[axis] < lower[axis] || p[axis] > upper[axis]) {
        return false;
      }
      continue;
    }
    double t1 = (lower[axis] - p[axis]) / d[axis];
    double t2 = (upper[axis] - p[axis]) / d[axis];
    if (t1 > t2) {
      std::swap(t1, t2);
    }
    tEnter = std::max(tEnter, t1);
    tExit = std::min(tExit, t2);
  }
  return tEnter <= tExit;
}

// Leaves reported by a full query, sorted.
std::vector<int32_t> QueryAll(const BoundsTree& tree, const Aabb& box) {
  std::vector<int32_t> found;
  tree.Query(box, [&](int32_t id) {
    found.push_back(id);
    return true;
  });
  std::sort(found.begin(), found.end());
  return found;
}

// Leaves reported by a ray cast that never clips, sorted.
std::vector<int32_t> RayAll(const BoundsTree& tree, const RayInput& input) {
  std::vector<int32_t> found;
  tree.RayCast(input, [&](const RayInput& in, int32_t id) {
    found.push_back(id);
    return in.maxFraction;
  });
  std::sort(found.begin(), found.end());
  return found;
}

// Whether a never-clipping ray cast reports each of `ids` exactly when the segment crosses its
// box in `boxes` (indexed by id): away from the box boundary the answer must be exact, within
// `tolerance` of it either is fine. No proxy may be reported twice.
::testing::AssertionResult RayMatchesBruteForce(const BoundsTree& tree, const RayInput& ray,
                                                const std::vector<int32_t>& ids,
                                                const std::vector<Aabb>& boxes,
                                                double tolerance = 1e-3) {
  const std::vector<int32_t> crossed = RayAll(tree, ray);
  if (std::adjacent_find(crossed.begin(), crossed.end()) != crossed.end()) {
    return ::testing::AssertionFailure() << "a proxy reported twice";
  }
  for (int32_t id : ids) {
    const bool reported = std::binary_search(crossed.begin(), crossed.end(), id);
    if (!reported && SegmentMeetsBox(ray.from, ray.to, ray.maxFraction, boxes[id], -tolerance)) {
      return ::testing::AssertionFailure() << "missed " << id;
    }
    if (reported && !SegmentMeetsBox(ray.from, ray.to, ray.maxFraction, boxes[id], tolerance)) {
      return ::testing::AssertionFailure() << "falsely reported " << id;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BoundsTreeTest, NewTreeHasSixteenClearedFreeNodesInOneChain) {
  BoundsTree tree;
  EXPECT_EQ(tree.root, -1);
  EXPECT_EQ(tree.nodeCapacity, 16);
  EXPECT_EQ(tree.nodeCount, 0);
  EXPECT_EQ(tree.freeHead, 0);
  EXPECT_EQ(tree.reserved, 0);
  EXPECT_EQ(tree.insertCount, 0);
  EXPECT_EQ(tree.Height(), -1);
  for (int32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const BoundsTreeNode& node = tree.nodes[i];
    EXPECT_EQ(node.parentOrNext, i < 15 ? i + 1 : -1);
    EXPECT_EQ(node.height, -1);
    EXPECT_TRUE(SameBits(node.box, Box(0, 0, 0, 0)));
    EXPECT_EQ(node.userData, nullptr);
    EXPECT_EQ(node.child1, 0);
    EXPECT_EQ(node.child2, 0);
  }
  EXPECT_EQ(tree.Validate(), 0);
}

TEST(BoundsTreeTest, TakeNodeHandsOutTheChainInOrderThenDoublesThePool) {
  BoundsTree tree;
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(tree.TakeNode(), i);
  }
  EXPECT_EQ(tree.freeHead, -1);
  EXPECT_EQ(tree.nodeCount, 16);
  // Mark the taken nodes so the copy into the grown pool can be checked byte for byte.
  for (int32_t i = 0; i < 16; ++i) {
    tree.nodes[i].box = Box(float(i), 1, 2, 3);
    tree.nodes[i].child1 = 100 + i;
  }
  BoundsTreeNode before[16];
  std::memcpy(static_cast<void*>(before), tree.nodes, sizeof(before));

  EXPECT_EQ(tree.TakeNode(), 16);
  EXPECT_EQ(tree.nodeCapacity, 32);
  EXPECT_EQ(tree.nodeCount, 17);
  EXPECT_EQ(tree.freeHead, 17);
  EXPECT_EQ(std::memcmp(before, tree.nodes, sizeof(before)), 0);
  for (int32_t i = 17; i < 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tree.nodes[i].parentOrNext, i < 31 ? i + 1 : -1);
    EXPECT_EQ(tree.nodes[i].height, -1);
  }
}

TEST(BoundsTreeTest, TakenNodeIsResetButKeepsItsBox) {
  BoundsTree tree;
  const Aabb sentinel = Box(-7, -8, 9, 10);
  tree.nodes[0].box = sentinel;
  tree.nodes[0].userData = &tree;
  const int32_t index = tree.TakeNode();
  ASSERT_EQ(index, 0);
  const BoundsTreeNode& node = tree.nodes[index];
  EXPECT_EQ(node.parentOrNext, -1);
  EXPECT_EQ(node.child1, -1);
  EXPECT_EQ(node.child2, -1);
  EXPECT_EQ(node.height, 0);
  EXPECT_EQ(node.userData, nullptr);
  EXPECT_TRUE(SameBits(node.box, sentinel));
  EXPECT_EQ(tree.freeHead, 1);
}

// Builds trees node by node, bypassing insertion, to set up exact shapes.
struct HandBuilt {
  int32_t Leaf(const Aabb& box) {
    const int32_t index = tree.TakeNode();
    tree.nodes[index].box = box;
    return index;
  }
  // A new internal node over two existing nodes, with current box and height.
  int32_t Join(int32_t child1, int32_t child2) {
    const int32_t index = tree.TakeNode();
    BoundsTreeNode& node = tree.nodes[index];
    node.child1 = child1;
    node.child2 = child2;
    node.height = 1 + std::max(tree.nodes[child1].height, tree.nodes[child2].height);
    node.box.Enclose(tree.nodes[child1].box, tree.nodes[child2].box);
    tree.nodes[child1].parentOrNext = index;
    tree.nodes[child2].parentOrNext = index;
    return index;
  }
  // A complete subtree of the given height whose leaves are unit boxes from x = *nextX on.
  int32_t Subtree(int32_t height, float* nextX) {
    if (height == 0) {
      const float x = *nextX;
      *nextX += 1.0f;
      return Leaf(Box(x, 0, x + 1, 1));
    }
    const int32_t first = Subtree(height - 1, nextX);
    return Join(first, Subtree(height - 1, nextX));
  }
  // Inserts a leaf with `box` through AttachLeaf and returns it.
  int32_t Attach(const Aabb& box) {
    const int32_t leaf = Leaf(box);
    tree.AttachLeaf(leaf);
    return leaf;
  }

  BoundsTree tree;
};

TEST(AttachLeafTest, OnAnEmptyTreeTheLeafBecomesTheRoot) {
  HandBuilt built;
  BoundsTree& tree = built.tree;
  const int32_t leaf = built.Leaf(Box(0, 0, 1, 1));
  tree.nodes[leaf].parentOrNext = 5;
  tree.AttachLeaf(leaf);
  EXPECT_EQ(tree.root, leaf);
  EXPECT_EQ(tree.nodes[leaf].parentOrNext, -1);
  EXPECT_EQ(tree.nodeCount, 1);
  EXPECT_EQ(tree.insertCount, 1);
  EXPECT_EQ(tree.Validate(), 0);
}

TEST(AttachLeafTest, BesideALeafRootPairsThemUnderANewRoot) {
  HandBuilt built;
  BoundsTree& tree = built.tree;
  const int32_t first = built.Attach(Box(0, 0, 1, 1));
  const int32_t second = built.Attach(Box(5, 5, 6, 6));
  const int32_t parent = tree.root;
  EXPECT_EQ(tree.nodes[parent].child1, first);
  EXPECT_EQ(tree.nodes[parent].child2, second);
  EXPECT_EQ(tree.nodes[parent].height, 1);
  EXPECT_EQ(tree.nodes[parent].userData, nullptr);
  EXPECT_TRUE(SameBits(tree.nodes[parent].box, Box(0, 0, 6, 6)));
  EXPECT_EQ(tree.nodeCount, 3);
  EXPECT_EQ(tree.insertCount, 2);
  EXPECT_EQ(tree.Validate(), 0);
}

// The new parent's box is union(leaf, sibling) in that operand order, so on equal or unordered
// components the sibling's value stands; the walk above must not recompute it the other way.
TEST(AttachLeafTest, NewParentBoxTakesTheSiblingsValueOnTiesAndNaN) {
  struct Case {
    const char* name;
    Aabb leaf;
  };
  const Case cases[] = {
      {"NegativeZeroAgainstPositiveZero", Box(-0.0f, -0.0f, 1, 1)},
      {"NaNComponents", Box(std::nanf(""), 0, std::nanf(""), 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandBuilt built;
    BoundsTree& tree = built.tree;
    const Aabb siblingBox = Box(0, 0, 1, 1);
    const int32_t sibling = built.Attach(siblingBox);
    const int32_t leaf = built.Attach(c.leaf);
    const int32_t newParent = tree.root;
    ASSERT_EQ(tree.nodes[leaf].parentOrNext, newParent);
    ASSERT_EQ(tree.nodes[sibling].parentOrNext, newParent);
    EXPECT_TRUE(SameBits(tree.nodes[newParent].box, siblingBox));
  }
}

// A leaf far from a root of height 2 stops the search at the root, so the new parent holds a
// tall sibling and a leaf: the sibling rises above it at once.
TEST(AttachLeafTest, NewParentOverATallSiblingIsRotatedAtOnce) {
  HandBuilt built;
  BoundsTree& tree = built.tree;
  float nextX = 0;
  const int32_t oldRoot = built.Subtree(2, &nextX);
  tree.root = oldRoot;
  const int32_t d = tree.nodes[oldRoot].child1;
  const int32_t e = tree.nodes[oldRoot].child2;
  const int32_t leaf = built.Attach(Box(0, 100, 4, 101));
  const int32_t newParent = tree.nodes[leaf].parentOrNext;
  EXPECT_EQ(tree.root, oldRoot);
  EXPECT_EQ(tree.nodes[oldRoot].child1, newParent);
  EXPECT_EQ(tree.nodes[oldRoot].child2, e);
  EXPECT_EQ(tree.nodes[newParent].child1, d);
  EXPECT_EQ(tree.nodes[newParent].child2, leaf);
  EXPECT_EQ(tree.nodes[newParent].height, 2);
  EXPECT_EQ(tree.nodes[oldRoot].height, 3);
  EXPECT_EQ(tree.Validate(), 0);
}

TEST(AttachLeafTest, SiblingSearchFollowsThePerimeterCosts) {
  struct Case {
    const char* name;
    Aabb first;
    Aabb second;
    Aabb leaf;
    bool stopsAtRoot;  // otherwise the sibling is the second child
  };
  const Case cases[] = {
      // cost 28, inheritance 16, cost1 30, cost2 28: 28 is not below 28, so the search goes on,
      // to the second child since 30 is not below 28.
      {"FarRightGoesDownToSecondChild", Box(0, 0, 1, 1), Box(1, 0, 2, 1), Box(5, 0, 6, 1), false},
      // cost 32, cost1 = cost2 = 36: the search stops at the root.
      {"AboveStopsAtRoot", Box(0, 0, 1, 1), Box(1, 0, 2, 1), Box(0, 5, 2, 6), true},
      // cost 16, inheritance 0, cost1 = cost2 = 5.5: equal child costs lead to the second child.
      {"EqualChildCostsGoToSecondChild", Box(0, 0, 1, 1), Box(2, 0, 3, 1), Box(1.25f, 0, 1.75f, 1),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandBuilt built;
    BoundsTree& tree = built.tree;
    const int32_t first = built.Leaf(c.first);
    const int32_t second = built.Leaf(c.second);
    const int32_t oldRoot = built.Join(first, second);
    tree.root = oldRoot;
    const int32_t leaf = built.Attach(c.leaf);
    const int32_t newParent = tree.nodes[leaf].parentOrNext;
    ASSERT_NE(newParent, -1);
    if (c.stopsAtRoot) {
      EXPECT_EQ(tree.root, newParent);
      EXPECT_EQ(tree.nodes[newParent].child1, oldRoot);
    } else {
      EXPECT_EQ(tree.root, oldRoot);
      EXPECT_EQ(tree.nodes[oldRoot].child2, newParent);
      EXPECT_EQ(tree.nodes[newParent].child1, second);
    }
    EXPECT_EQ(tree.nodes[newParent].child2, leaf);
    EXPECT_EQ(tree.Validate(), 0);
  }
}

TEST(RebalanceTest, LeavesBalancedNodesAlone) {
  HandBuilt built;
  BoundsTree& tree = built.tree;
  float nextX = 0;
  const int32_t leaf = built.Subtree(0, &nextX);
  const int32_t heightOne = built.Subtree(1, &nextX);
  const int32_t tall = built.Subtree(2, &nextX);
  const int32_t lopsided = built.Join(built.Subtree(1, &nextX), tall);  // heights differ by 1
  struct Case {
    const char* name;
    int32_t index;
  };
  const Case cases[] = {{"Leaf", leaf}, {"HeightOne", heightOne}, {"DifferenceOfOne", lopsided}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BoundsTreeNode> before(tree.nodes, tree.nodes + tree.nodeCapacity);
    const int32_t rootBefore = tree.root;
    EXPECT_EQ(tree.Rebalance(c.index), c.index);
    EXPECT_EQ(std::memcmp(before.data(), tree.nodes, before.size() * sizeof(BoundsTreeNode)), 0);
    EXPECT_EQ(tree.root, rootBefore);
  }
}

TEST(RebalanceTest, RaisesTheTallerChildAndMovesOneGrandchild) {
  struct Case {
    const char* name;
    bool secondRises;     // the second child of a is the taller one
    int32_t grandchild1;  // heights of the rising child's first and second children
    int32_t grandchild2;
    bool underParent;  // a hangs below another node instead of being the root
  };
  const Case cases[] = {
      {"SecondRisesKeepsTallerFirst", true, 1, 0, false},
      {"SecondRisesKeepsTallerSecond", true, 0, 1, false},
      {"SecondRisesTieKeepsSecond", true, 1, 1, false},
      {"SecondRisesUnderParent", true, 1, 0, true},
      {"FirstRisesKeepsTallerFirst", false, 1, 0, false},
      {"FirstRisesKeepsTallerSecond", false, 0, 1, false},
      {"FirstRisesTieKeepsSecond", false, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandBuilt built;
    BoundsTree& tree = built.tree;
    float nextX = 0;
    const int32_t short1 = built.Subtree(0, &nextX);
    const int32_t gc1 = built.Subtree(c.grandchild1, &nextX);
    const int32_t gc2 = built.Subtree(c.grandchild2, &nextX);
    const int32_t riser = built.Join(gc1, gc2);
    const int32_t a = c.secondRises ? built.Join(short1, riser) : built.Join(riser, short1);
    int32_t parent = -1;
    if (c.underParent) {
      const int32_t other = built.Subtree(0, &nextX);
      parent = built.Join(other, a);
      tree.root = parent;
    } else {
      tree.root = a;
    }
    const BoundsTreeNode parentBefore = parent == -1 ? BoundsTreeNode{} : tree.nodes[parent];

    EXPECT_EQ(tree.Rebalance(a), riser);

    const BoundsTreeNode* n = tree.nodes;
    const int32_t kept = c.grandchild1 > c.grandchild2 ? gc1 : gc2;
    const int32_t moved = kept == gc1 ? gc2 : gc1;
    EXPECT_EQ(n[riser].child1, a);
    EXPECT_EQ(n[riser].child2, kept);
    EXPECT_EQ(n[riser].parentOrNext, parent);
    EXPECT_EQ(n[a].parentOrNext, riser);
    EXPECT_EQ(n[moved].parentOrNext, a);
    if (c.secondRises) {
      EXPECT_EQ(n[a].child1, short1);
      EXPECT_EQ(n[a].child2, moved);
      EXPECT_TRUE(SameBits(n[a].box, Union(n[short1].box, n[moved].box)));
    } else {
      EXPECT_EQ(n[a].child1, moved);
      EXPECT_EQ(n[a].child2, short1);
      // The rising first child's mirror computes a's box as union(second child, moved).
      EXPECT_TRUE(SameBits(n[a].box, Union(n[short1].box, n[moved].box)));
    }
    EXPECT_TRUE(SameBits(n[riser].box, Union(n[a].box, n[kept].box)));
    EXPECT_EQ(n[a].height, 1 + std::max(n[short1].height, n[moved].height));
    EXPECT_EQ(n[riser].height, 1 + std::max(n[a].height, n[kept].height));
    if (c.underParent) {
      EXPECT_EQ(tree.root, parent);
      EXPECT_EQ(n[parent].child2, riser);
      // Ancestors are the caller's to refresh: nothing else of the parent changed.
      EXPECT_EQ(n[parent].height, parentBefore.height);
      EXPECT_TRUE(SameBits(n[parent].box, parentBefore.box));
      EXPECT_EQ(n[parent].child1, parentBefore.child1);
    } else {
      EXPECT_EQ(tree.root, riser);
      EXPECT_EQ(tree.Validate(), 0);
    }
  }
}

TEST(BoundsTreeProxyTest, DestroyProxyFreesTheLeafAndItsParentAndLiftsTheSibling) {
  BoundsTree tree;
  const int32_t a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
  const int32_t b = tree.CreateProxy(Box(2, 0, 3, 1), nullptr);
  const int32_t c = tree.CreateProxy(Box(10, 0, 11, 1), nullptr);
  ASSERT_EQ(tree.nodeCount, 5);
  const int32_t parentOfB = tree.nodes[b].parentOrNext;
  const int32_t siblingOfB = tree.nodes[parentOfB].child1 == b ? tree.nodes[parentOfB].child2
                                                               : tree.nodes[parentOfB].child1;

  tree.DestroyProxy(b);
  EXPECT_EQ(tree.nodeCount, 3);
  EXPECT_EQ(tree.Validate(), 0);
  EXPECT_EQ(tree.nodes[b].height, -1);
  EXPECT_EQ(tree.nodes[parentOfB].height, -1);
  // Both freed nodes now head the free chain.
  EXPECT_TRUE((tree.freeHead == b && tree.nodes[b].parentOrNext == parentOfB) ||
              (tree.freeHead == parentOfB && tree.nodes[parentOfB].parentOrNext == b));
  EXPECT_NE(tree.nodes[siblingOfB].height, -1);
  EXPECT_EQ(QueryAll(tree, Box(-100, -100, 100, 100)), (std::vector<int32_t>{a, c}));

  tree.DestroyProxy(a);
  tree.DestroyProxy(c);
  EXPECT_EQ(tree.root, -1);
  EXPECT_EQ(tree.nodeCount, 0);
  EXPECT_EQ(tree.Validate(), 0);
}

TEST(BoundsTreeProxyTest, MoveProxyReinsertsOnlyWhenTheStoredBoxNoLongerContainsTheNewOne) {
  BoundsTree tree;
  int payload = 0;
  const Aabb stored = Box(0, 0, 4, 4);
  const int32_t id = tree.CreateProxy(stored, &payload);
  (void)tree.CreateProxy(Box(10, 10, 11, 11), nullptr);
  const int32_t inserts = tree.insertCount;
  struct Case {
    const char* name;
    Aabb box;
    bool reinserted;
  };
  const Case cases[] = {
      {"Inside", Box(1, 1, 2, 2), false},
      {"SameBox", stored, false},
      {"TouchingTheBoundaryFromInside", Box(0, 0, 4, 1), false},
      {"CrossesTheUpperSide", Box(3, 3, 5, 4), true},
      {"NaN", Box(std::nanf(""), 1, 2, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t insertsBefore = tree.insertCount;
    EXPECT_EQ(tree.MoveProxy(id, c.box), c.reinserted);
    EXPECT_EQ(tree.insertCount, insertsBefore + (c.reinserted ? 1 : 0));
    EXPECT_EQ(tree.nodes[id].userData, &payload);
    if (!c.reinserted) {
      EXPECT_TRUE(SameBits(tree.nodes[id].box, stored));
    } else if (std::isnan(c.box.lower.x)) {
      EXPECT_TRUE(SameBits(tree.nodes[id].box, Box(kInfinity, kInfinity, -kInfinity, -kInfinity)));
    } else {
      EXPECT_TRUE(SameBits(tree.nodes[id].box, c.box));
    }
    EXPECT_EQ(tree.Validate(), 0);
    tree.MoveProxy(id, stored);  // put the tree back into a sound state for the next row
  }
  EXPECT_GT(tree.insertCount, inserts);
}

TEST(BoundsTreeProxyTest, BoxWithNaNOverlapsNothingAndHidesNoNeighbour) {
  const float nan = std::nanf("");
  BoundsTree tree;
  std::vector<int32_t> sound;
  for (int32_t i = 0; i < 20; ++i) {
    sound.push_back(tree.CreateProxy(Box(float(i), 0, i + 0.5f, 1), nullptr));
    (void)tree.CreateProxy(Box(float(i), nan, nan, 1), nullptr);  // between every sound one
  }
  std::sort(sound.begin(), sound.end());
  EXPECT_EQ(tree.Validate(), 0);
  EXPECT_EQ(QueryAll(tree, Box(-1, -1, 100, 100)), sound);
  EXPECT_EQ(RayAll(tree, RayInput{{-1, 0.5f}, {30, 0.5f}, 1}), sound);
  EXPECT_TRUE(QueryAll(tree, Box(nan, nan, nan, nan)).empty());
  EXPECT_TRUE(RayAll(tree, RayInput{{nan, 0.5f}, {30, 0.5f}, 1}).empty());
  // Infinite and empty boxes stay sound too.
  const int32_t everywhere =
      tree.CreateProxy(Box(-kInfinity, -kInfinity, kInfinity, kInfinity), nullptr);
  EXPECT_EQ(tree.Validate(), 0);
  EXPECT_EQ(QueryAll(tree, Box(3.6f, 0.1f, 3.7f, 0.2f)), (std::vector<int32_t>{everywhere}));
}

TEST(BoundsTreeProxyTest, TouchingAndPointBoxesOverlap) {
  BoundsTree tree;
  const int32_t unit = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
  const int32_t point = tree.CreateProxy(Box(3, 3, 3, 3), nullptr);
  struct Case {
    const char* name;
    Aabb query;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"SharesAnEdge", Box(1, 0, 2, 1), {unit}},
      {"SharesACorner", Box(-1, -1, 0, 0), {unit}},
      {"PointOnThePoint", Box(3, 3, 3, 3), {point}},
      {"EdgeThroughThePoint", Box(2, 3, 3, 4), {point}},
      {"JustApart", Box(1.0001f, 0, 2, 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QueryAll(tree, c.query), c.expected);
  }
}

TEST(BoundsTreeProxyTest, QueryStopsWhenTheCallbackAnswersFalse) {
  BoundsTree tree;
  for (int32_t i = 0; i < 50; ++i) {
    (void)tree.CreateProxy(Box(float(i), 0, i + 1.0f, 1), nullptr);
  }
  int32_t calls = 0;
  tree.Query(Box(0, 0, 50, 1), [&](int32_t) { return ++calls < 7; });
  EXPECT_EQ(calls, 7);
}

// A row of unit boxes along x, the ray running along the row.
class RayCastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 0; i < 40; ++i) {
      ids.push_back(tree.CreateProxy(Box(2.0f * i, 0, 2.0f * i + 1, 1), nullptr));
    }
  }
  // Fraction along `ray` at which it enters the box of `id`.
  float EntryFraction(int32_t id) const { return (tree.nodes[id].box.lower.x - ray.from.x) / 80; }

  BoundsTree tree;
  std::vector<int32_t> ids;
  const RayInput ray{{-1, 0.5f}, {79, 0.5f}, 1};
};

TEST_F(RayCastTest, CallbackSeesTheCallersRayWithTheCurrentMaxFraction) {
  float lastMax = 2;
  int32_t calls = 0;
  tree.RayCast(ray, [&](const RayInput& in, int32_t) {
    EXPECT_TRUE(in.from == ray.from);
    EXPECT_TRUE(in.to == ray.to);
    EXPECT_LE(in.maxFraction, lastMax);
    lastMax = in.maxFraction;
    ++calls;
    return in.maxFraction;
  });
  EXPECT_EQ(calls, 40);
  EXPECT_EQ(lastMax, 1.0f);
}

TEST_F(RayCastTest, ClippingPrunesTheBoxesBeyondTheNearestHit) {
  float nearest = 1;
  tree.RayCast(ray, [&](const RayInput& in, int32_t id) {
    const float entry = EntryFraction(id);
    // Every box reported must be reachable within the current, clipped segment.
    EXPECT_LE(entry, in.maxFraction + 1e-6f);
    nearest = std::min(nearest, entry);
    return std::min(entry, in.maxFraction);
  });
  EXPECT_EQ(nearest, EntryFraction(ids[0]));
}

TEST_F(RayCastTest, AnswersThatStopOrAreIgnored) {
  struct Case {
    const char* name;
    float answer;
    int32_t expectedCalls;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"ZeroStops", 0.0f, 1},
      {"NegativeStops", -1.0f, 1},
      {"NaNStops", nan, 1},
      // The caller asked for half the ray: a larger answer must not stretch it.
      {"LargerIsIgnored", 2.0f, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t calls = 0;
    tree.RayCast(RayInput{ray.from, ray.to, 0.5f}, [&](const RayInput& in, int32_t id) {
      EXPECT_EQ(in.maxFraction, 0.5f);
      EXPECT_LE(EntryFraction(id), 0.5f);
      ++calls;
      return c.answer;
    });
    EXPECT_EQ(calls, c.expectedCalls);
  }
}

TEST_F(RayCastTest, ZeroLengthRayReportsTheBoxesHoldingItsPoint) {
  EXPECT_EQ(RayAll(tree, RayInput{{2.5f, 0.5f}, {2.5f, 0.5f}, 1}), (std::vector<int32_t>{ids[1]}));
  EXPECT_TRUE(RayAll(tree, RayInput{{1.5f, 0.5f}, {1.5f, 0.5f}, 1}).empty());
}

TEST_F(RayCastTest, DiagonalRayPassingBetweenBoxesReportsNone) {
  // Crosses the row between the boxes at x = 1..2, missing both corners it passes.
  EXPECT_TRUE(RayAll(tree, RayInput{{1.1f, -1}, {1.9f, 2}, 1}).empty());
  EXPECT_EQ(RayAll(tree, RayInput{{1.1f, -1}, {2.9f, 2}, 1}), (std::vector<int32_t>{ids[1]}));
}

// A box reaching infinity makes infinite unions above it; the walk must still find every proxy
// the segment crosses, and the ledge itself only where the segment crosses it.
TEST(BoundsTreeRayCastTest, LedgeReachingInfinityHidesNoProxy) {
  BoundsTree tree;
  const int32_t unit = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
  const int32_t ledge = tree.CreateProxy(Box(-kInfinity, 5, 0, 6), nullptr);
  struct Case {
    const char* name;
    RayInput ray;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"ThroughTheUnitBox", {{-1, 0.5f}, {2, 0.5f}, 1}, {unit}},
      {"AlongTheLedgeFarOut", {{-1e30f, 5.5f}, {-2e30f, 5.5f}, 1}, {ledge}},
      {"UpThroughTheLedge", {{-0.5f, -1}, {-0.5f, 10}, 1}, {ledge}},
      {"DiagonalThroughTheUnitBox", {{-1, -1}, {7, 7}, 1}, {unit}},
      // Its box overlaps the ledge's, but it passes the ledge's end below and to the right.
      {"PastTheLedgesEnd", {{-0.5f, 3}, {2, 7}, 1}, {}},
      {"ToInfinityAlongTheRow", {{-1, 0.5f}, {kInfinity, 0.5f}, 1}, {unit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RayAll(tree, c.ray), c.expected);
  }
}

// Boxes and rays at the top of the float range: bounds beyond FLT_MAX / 2, whose sums overflow,
// rays whose to - from overflows, which have no usable line and report every box their own box
// overlaps, and an endless ray whose direction spans 200 binary orders.
TEST(BoundsTreeRayCastTest, BoxesAtTheTopOfTheRangeAreCrossedWhereTheSegmentMeetsThem) {
  struct Case {
    const char* name;
    Aabb box;
    RayInput ray;
    bool crossed;
  };
  const Case cases[] = {
      {"AcrossAboveHalfTheRange",
       Box(-0.5f, 2e38f, 0.5f, 3e38f),
       {{-1, 2.6e38f}, {1, 2.6e38f}, 1},
       true},
      {"UpThroughAboveHalfTheRange",
       Box(-3e38f, -0.5f, -2e38f, 0.5f),
       {{-2.5e38f, -1}, {-2.5e38f, 1}, 1},
       true},
      {"SlantedThroughACornerBox",
       Box(2e38f, 2e38f, 3e38f, 3e38f),
       {{1.5e38f, 2.5e38f}, {3.3e38f, 2.6e38f}, 1},
       true},
      {"SlantedBelowACornerBox",
       Box(2e38f, 2e38f, 3e38f, 3e38f),
       {{1.5e38f, 1e38f}, {3.3e38f, 1.9e38f}, 1},
       false},
      {"ShortRayInsideAHugeBox", Box(-3e38f, -3e38f, 3e38f, 3e38f), {{1, 1}, {2, 3}, 1}, true},
      {"ShortRayFarFromAHugeBox",
       Box(2e38f, 2e38f, 3e38f, 3e38f),
       {{2.9e38f, 1.9e38f}, {3.3e38f, 2.1e38f}, 0.1f},
       false},
      {"DifferenceOverflowsAcrossTheBox",
       Box(1e38f, -1, 1.1e38f, 1),
       {{-3e38f, 0}, {3e38f, 0}, 1},
       true},
      {"DifferenceOverflowsBesideTheBox",
       Box(1e38f, 2, 1.1e38f, 3),
       {{-3e38f, 0}, {3e38f, 1}, 1},
       false},
      // The box's bounds lie more than FLT_MAX left of the ray's start: every offset from the
      // start to the box overflows.
      {"LeftAcrossMoreThanTheRange",
       Box(-0x1.8p+126f, 0x1.2p+126f, -0x1p+125f, 0x1.18p+127f),
       {{0x1.e8p+127f, 0x1.47ae14p+119f}, {0x1p+126f, 0x1.ap+125f}, 2},
       true},
      {"LeftAcrossMoreThanTheRangeEndlessly",
       Box(-0x1.8p+126f, 0x1.2p+126f, -0x1p+125f, 0x1.18p+127f),
       {{0x1.e8p+127f, 0x1.47ae14p+119f}, {0x1p+126f, 0x1.ap+125f}, kInfinity},
       true},
      {"LeftBelowMoreThanTheRange",
       Box(-0x1.8p+126f, 0x1.2p+126f, -0x1p+125f, 0x1.18p+127f),
       {{0x1.e8p+127f, -0x1.8p+126f}, {0x1p+126f, -0x1.4p+126f}, kInfinity},
       false},
      // An endless ray heading down and 1e-60 of a turn to the right: it reaches x = 0.94 only
      // near y = -6e59, inside an endless column.
      {"EndlessRayNearlyDownIntoAnEndlessColumn",
       Box(0.9375f, -kInfinity, 10.9375f, -1.5f),
       {{-0x1.cb2d54p-100f, 0x1.ad7f2ap-24f}, {0, -0x1.cf5cf8p+99f}, kInfinity},
       true},
      {"EndlessRayNearlyDownBesideAnEndlessColumn",
       Box(-10.9375f, -kInfinity, -0.9375f, -1.5f),
       {{-0x1.cb2d54p-100f, 0x1.ad7f2ap-24f}, {0, -0x1.cf5cf8p+99f}, kInfinity},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundsTree tree;
    const int32_t id = tree.CreateProxy(c.box, nullptr);
    (void)tree.CreateProxy(Box(0, 0, 1, 1), nullptr);  // an internal node above the box
    const std::vector<int32_t> found = RayAll(tree, c.ray);
    EXPECT_EQ(std::count(found.begin(), found.end(), id), c.crossed ? 1 : 0);
  }
}

// With an infinite maxFraction the segment runs on without end; along an axis on which it does
// not move, the end keeps from's coordinate (0 * inf would be NaN).
TEST_F(RayCastTest, InfiniteMaxFractionAlongAnAxisOrSlanted) {
  struct Case {
    const char* name;
    RayInput ray;
    std::vector<int32_t> expected;
  };
  const std::vector<int32_t> row = ids;
  const Case cases[] = {
      {"AlongTheRow", {{-1, 0.5f}, {0, 0.5f}, kInfinity}, row},
      {"AlongTheRowBackwards", {{100, 0.5f}, {99, 0.5f}, kInfinity}, row},
      {"UpThroughOneBox", {{2.5f, -5}, {2.5f, -4}, kInfinity}, {ids[1]}},
      {"DownThroughOneBox", {{4.5f, 7}, {4.5f, 6}, kInfinity}, {ids[2]}},
      {"SlantedThroughOneBox", {{3.5f, -1}, {4.5f, 0}, kInfinity}, {ids[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RayAll(tree, c.ray), c.expected);
  }
}

// A box that contains the ray's start is reported whatever the rounding, also when the start lies
// on its boundary and the box is a few units of rounding wide, at every magnitude.
TEST(BoundsTreeRayCastTest, ABoxContainingTheStartIsAlwaysReported) {
  struct Case {
    const char* name;
    Aabb box;  // at size 1
    Vec2 from;
    Vec2 direction;
  };
  const float one = 1.0f;
  const float threeUp = std::nextafter(std::nextafter(std::nextafter(one, 2.0f), 2.0f), 2.0f);
  const Case cases[] = {
      // The box's centre rounds up, so the start on its lower bound lies further from the centre
      // than the rounded half width.
      {"UpAlongTheLowerEdge", Box(one, 0, threeUp, 1), {one, 0.5f}, {0, 1}},
      {"SlantedFromTheLowerEdge", Box(one, 0, threeUp, 1), {one, 0.5f}, {-1, 3}},
      {"FromALowerCorner", Box(one, one, threeUp, threeUp), {one, one}, {-1, 1}},
      {"FromAnUpperCorner", Box(one, one, threeUp, threeUp), {threeUp, threeUp}, {1, -2}},
      {"FromInsideAThinBox", Box(-3, one, 5, threeUp), {0.25f, std::nextafter(one, 2.0f)}, {7, 1}},
  };
  for (const Case& c : cases) {
    for (const int exponent : {-140, -126, -60, -20, 0, 20, 60, 100, 126}) {
      SCOPED_TRACE(::testing::Message() << c.name << " at 2^" << exponent);
      auto scaled = [exponent](float value) { return std::ldexp(value, exponent); };
      const Aabb box = Box(scaled(c.box.lower.x), scaled(c.box.lower.y), scaled(c.box.upper.x),
                           scaled(c.box.upper.y));
      const Vec2 from{scaled(c.from.x), scaled(c.from.y)};
      ASSERT_TRUE(box.lower.x <= from.x && from.x <= box.upper.x && box.lower.y <= from.y &&
                  from.y <= box.upper.y);
      BoundsTree tree;
      const int32_t id = tree.CreateProxy(box, nullptr);
      for (const Vec2 direction : {c.direction, -1.0f * c.direction}) {
        const RayInput ray{from, from + scaled(1.0f) * direction, 1};
        EXPECT_EQ(RayAll(tree, ray), std::vector<int32_t>{id});
      }
    }
  }
}

// A tree far out of balance: a spine of internal nodes through child1, a leaf hanging at each
// child2. Its height exceeds the walk's stack, so the walks must finish it by the parent links.
class DeepTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int32_t spine = built.Leaf(Box(0, 0, 1, 1));
    leaves.push_back(spine);
    for (int32_t i = 1; i < kLeaves; ++i) {
      const int32_t leaf = built.Leaf(Box(float(i), 0, i + 1.0f, 1));
      leaves.push_back(leaf);
      spine = built.Join(spine, leaf);
    }
    tree.root = spine;
    std::sort(leaves.begin(), leaves.end());
  }
  static constexpr int32_t kLeaves = 3 * BoundsTree::kWalkStackCapacity;
  HandBuilt built;
  BoundsTree& tree = built.tree;
  std::vector<int32_t> leaves;
};

TEST_F(DeepTreeTest, WalksFinishSubtreesDeeperThanTheStack) {
  ASSERT_EQ(tree.Validate(), 0);
  ASSERT_GT(tree.Height(), BoundsTree::kWalkStackCapacity);
  EXPECT_EQ(QueryAll(tree, Box(-1, -1, 1000, 2)), leaves);
  EXPECT_EQ(RayAll(tree, RayInput{{-1, 0.5f}, {1000, 0.5f}, 1}), leaves);

  std::vector<int32_t> some;
  for (int32_t id : leaves) {
    if (Overlap(tree.nodes[id].box, Box(10.5f, 0, 20.5f, 1))) {
      some.push_back(id);
    }
  }
  EXPECT_EQ(QueryAll(tree, Box(10.5f, 0, 20.5f, 1)), some);
  EXPECT_EQ(RayAll(tree, RayInput{{10.5f, 0.5f}, {20.5f, 0.5f}, 1}), some);
}

TEST_F(DeepTreeTest, StopAndClipHoldInsideTheDeepPart) {
  // The deepest leaves are walked by the parent links, the ones near the root from the stack:
  // stopping early lands in the first part, stopping late in the second.
  for (const int32_t stopAfter : {10, kLeaves - 5}) {
    SCOPED_TRACE(stopAfter);
    int32_t calls = 0;
    tree.Query(Box(-1, -1, 1000, 2), [&](int32_t) { return ++calls < stopAfter; });
    EXPECT_EQ(calls, stopAfter);
  }

  // Nearest-box search: each answer clips the ray to the entry of the box just seen.
  const RayInput ray{{-1, 0.5f}, {999, 0.5f}, 1};
  int32_t calls = 0;
  float nearest = 1;
  tree.RayCast(ray, [&](const RayInput& in, int32_t id) {
    const float entry = (tree.nodes[id].box.lower.x + 1) / 1000;
    EXPECT_LE(entry, in.maxFraction + 1e-6f);
    ++calls;
    nearest = std::min(nearest, entry);
    return std::min(in.maxFraction, entry);
  });
  EXPECT_EQ(nearest, 1.0f / 1000);
  EXPECT_LT(calls, kLeaves / 2);
}

// Sorted insertions are the classic way to unbalance a tree; rotations must keep it shallow.
TEST(BoundsTreeBalanceTest, SortedInsertionKeepsTheTreeShallow) {
  struct Case {
    const char* name;
    Vec2 step;
  };
  const Case cases[] = {{"Row", {1.5f, 0}}, {"Column", {0, 1.5f}}, {"Diagonal", {1.5f, 1.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundsTree tree;
    constexpr int32_t kCount = 2000;
    for (int32_t i = 0; i < kCount; ++i) {
      const Vec2 lower = float(i) * c.step;
      (void)tree.CreateProxy(Aabb{lower, lower + Vec2{1, 1}}, nullptr);
      ASSERT_LE(tree.Height(), 1.5 * std::log2(double(i + 1)) + 2) << "after " << i + 1;
    }
    EXPECT_EQ(tree.Validate(), 0);
  }
}

// Random boxes in a 100 x 100 world, some of them points.
Aabb RandomBox(std::mt19937& random) {
  std::uniform_real_distribution<float> place(0, 100);
  std::uniform_real_distribution<float> size(0, 6);
  const Vec2 lower{place(random), place(random)};
  const bool point = random() % 16 == 0;
  return Aabb{lower, point ? lower : lower + Vec2{size(random), size(random)}};
}

// Drives `tree` through the seeded operation mix of the random and pinned runs: 4000 steps, each
// a create while fewer than 40 proxies live (and on 40% of the steps while fewer than 600 do),
// otherwise a destroy (25%) or a move (35%) of a live proxy drawn at random. The caller supplies
// `create(step, choice) -> id`, which adds a proxy, `move(id, kind)` with kind in [0, 3), and
// `check(step)`, run after every step. `live` holds the live ids. Draws from `random` in a fixed
// order, so the pinned run stays bit for bit the same; stops at the first fatal failure.
template <typename Create, typename Move, typename Check>
void RunSeededOperations(std::mt19937& random, BoundsTree& tree, std::vector<int32_t>& live,
                         Create create, Move move, Check check) {
  for (int32_t step = 0; step < 4000; ++step) {
    const uint32_t choice = random() % 100;
    if (live.size() < 40 || (choice < 40 && live.size() < 600)) {
      const int32_t id = create(step, choice);
      live.push_back(id);
    } else if (choice < 65) {
      const size_t k = random() % live.size();
      tree.DestroyProxy(live[k]);
      live[k] = live.back();
      live.pop_back();
    } else {
      const int32_t id = live[random() % live.size()];
      const uint32_t kind = random() % 3;
      move(id, kind);
    }
    check(step);
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

TEST(BoundsTreeRandomTest, InvariantsHoldAndWalksMatchBruteForce) {
  std::mt19937 random(20240611);
  BoundsTree tree;
  std::vector<int32_t> live;
  std::vector<Aabb> stored(4096);
  auto create = [&](int32_t, uint32_t) {
    const Aabb box = RandomBox(random);
    const int32_t id = tree.CreateProxy(box, nullptr);
    EXPECT_EQ(std::count(live.begin(), live.end(), id), 0);
    stored[id] = box;
    return id;
  };
  auto move = [&](int32_t id, uint32_t kind) {
    const Aabb& old = stored[id];
    Aabb box;
    if (kind == 0) {
      // A box inside the stored one: nothing to do for the tree.
      const Vec2 quarter = 0.25f * (old.upper - old.lower);
      box = Aabb{old.lower + quarter, old.upper - quarter};
    } else {
      const float reach = kind == 1 ? 0.5f : 20.0f;
      std::uniform_real_distribution<float> offset(-reach, reach);
      const Vec2 shift{offset(random), offset(random)};
      box = Aabb{old.lower + shift, old.upper + shift};
    }
    const bool contained = !(box.lower.x < old.lower.x || box.lower.y < old.lower.y ||
                             box.upper.x > old.upper.x || box.upper.y > old.upper.y);
    EXPECT_EQ(tree.MoveProxy(id, box), !contained);
    if (!contained) {
      stored[id] = box;
    }
  };
  auto check = [&](int32_t step) {
    ASSERT_EQ(tree.Validate(), 0) << "step " << step;
    ASSERT_EQ(tree.nodeCount, live.empty() ? 0 : 2 * int32_t(live.size()) - 1);

    if (step % 4 != 0) {
      return;
    }
    const Aabb query = RandomBox(random);
    std::vector<int32_t> expected;
    for (int32_t id : live) {
      if (Overlap(stored[id], query)) {
        expected.push_back(id);
      }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(QueryAll(tree, query), expected) << "step " << step;

    std::uniform_real_distribution<float> place(-10, 110);
    const RayInput ray{{place(random), place(random)},
                       {place(random), place(random)},
                       std::uniform_real_distribution<float>(0, 1)(random)};
    ASSERT_TRUE(RayMatchesBruteForce(tree, ray, live, stored)) << "step " << step;
  };
  RunSeededOperations(random, tree, live, create, move, check);
}

// Ordinary proxies beside an endless wall, an endless floor and a ledge reaching infinity to the
// left, so that most unions in the tree have infinite bounds.
class EndlessBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(77031);
    for (int32_t i = 0; i < 200; ++i) {
      Add(RandomBox(random));
    }
    Add(Box(40, -kInfinity, 41, kInfinity));          // wall
    Add(Box(-kInfinity, -kInfinity, kInfinity, 10));  // floor
    Add(Box(-kInfinity, 50, 30, 52));                 // ledge
  }
  void Add(const Aabb& box) {
    const int32_t id = tree.CreateProxy(box, nullptr);
    ids.push_back(id);
    boxes.resize(std::max(boxes.size(), size_t(id) + 1));
    boxes[id] = box;
  }

  BoundsTree tree;
  std::vector<int32_t> ids;
  std::vector<Aabb> boxes;  // by id
};

TEST_F(EndlessBoxesTest, WalksMatchBruteForce) {
  ASSERT_EQ(tree.Validate(), 0);
  std::mt19937 random(5150);
  std::uniform_real_distribution<float> place(-10, 110);
  for (int32_t k = 0; k < 3000; ++k) {
    RayInput ray{{place(random), place(random)},
                 {place(random), place(random)},
                 std::uniform_real_distribution<float>(0, 1)(random)};
    // A third of the rays run along an axis: a zero normal component meets the infinite bounds.
    if (k % 3 == 1) {
      ray.to.x = ray.from.x;
    } else if (k % 3 == 2) {
      ray.to.y = ray.from.y;
    }
    ASSERT_TRUE(RayMatchesBruteForce(tree, ray, ids, boxes)) << "ray " << k;

    const Aabb query = RandomBox(random);
    std::vector<int32_t> expected;
    for (int32_t id : ids) {
      if (Overlap(boxes[id], query)) {
        expected.push_back(id);
      }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(QueryAll(tree, query), expected) << "query " << k;
  }
}

// A ray with NaN in it, or whose direction is undefined (inf - inf), crosses nothing, not even a
// box covering the whole plane.
TEST_F(EndlessBoxesTest, RayWithNaNCrossesNothing) {
  Add(Box(-kInfinity, -kInfinity, kInfinity, kInfinity));
  struct Case {
    const char* name;
    RayInput ray;
  };
  const Case cases[] = {
      {"NaNStart", {{kNaN, 5}, {20, 5}, 1}},
      {"NaNEnd", {{0, 5}, {20, kNaN}, 1}},
      {"NaNMaxFraction", {{0, 5}, {20, 5}, kNaN}},
      {"NaNMaxFractionOfAZeroLengthRay", {{0, 5}, {0, 5}, kNaN}},
      {"InfiniteMinusInfinite", {{kInfinity, 5}, {kInfinity, 6}, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RayAll(tree, c.ray).empty());
  }
}

// The seeded world of the random test, scaled by powers of two from near the smallest normal
// floats to the top of the range, where the sums of bounds overflow: every ray's reports match a
// double-precision slab test, within a tolerance of 2^-20 of the world's size.
TEST(BoundsTreeRayCastTest, ScaledWorldsMatchDoublePrecisionAtEveryMagnitude) {
  for (const float sign : {1.0f, -1.0f}) {
    for (const int exponent : {-100, -60, -20, 20, 60, 100, 119, 121}) {
      SCOPED_TRACE(::testing::Message() << sign << " * 2^" << exponent);
      const float scale = sign * std::ldexp(1.0f, exponent);
      std::mt19937 random(4242);
      BoundsTree tree;
      std::vector<int32_t> ids;
      std::vector<Aabb> boxes(1024);
      for (int32_t i = 0; i < 300; ++i) {
        const Aabb unit = RandomBox(random);
        const Vec2 a = scale * unit.lower;
        const Vec2 b = scale * unit.upper;
        const Aabb box{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)},
                       {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
        const int32_t id = tree.CreateProxy(box, nullptr);
        ids.push_back(id);
        boxes[id] = box;
      }
      ASSERT_EQ(tree.Validate(), 0);
      const double tolerance = std::ldexp(128.0, exponent - 20);
      std::uniform_real_distribution<float> place(-10, 110);
      for (int32_t k = 0; k < 500; ++k) {
        RayInput ray{scale * Vec2{place(random), place(random)},
                     scale * Vec2{place(random), place(random)},
                     std::uniform_real_distribution<float>(0, 1)(random)};
        if (k % 4 == 1) {
          ray.to.x = ray.from.x;
        } else if (k % 4 == 2) {
          ray.to.y = ray.from.y;
        }
        ASSERT_TRUE(RayMatchesBruteForce(tree, ray, ids, boxes, tolerance)) << "ray " << k;
      }
    }
  }
}

// The two tests below pin the exact trees that fixed sequences of operations build: a rewrite of
// the tree code that changes any sibling choice, rotation, box bit or free-chain link fails here,
// even where every invariant still holds and every query still answers right.

// Payloads for the pinned trees; a node's userData is hashed as its offset in this array.
char pinnedPayloads[8192];

// FNV-1a over everything that defines a tree: the header, and node by node the box bits, payload,
// links and height of the nodes in use, and the link and height of the free nodes (whose other
// fields are left over from earlier use, or uninitialized in a grown pool).
uint64_t TreeFingerprint(const BoundsTree& tree) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](int64_t value) {
    for (int32_t byte = 0; byte < 8; ++byte) {
      hash ^= static_cast<uint64_t>(value >> (8 * byte)) & 0xFFu;
      hash *= 1099511628211ull;
    }
  };
  auto bits = [](float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return static_cast<int64_t>(word);
  };
  for (int64_t value : {tree.root, tree.nodeCount, tree.nodeCapacity, tree.freeHead, tree.reserved,
                        tree.insertCount}) {
    mix(value);
  }
  for (int32_t i = 0; i < tree.nodeCapacity; ++i) {
    const BoundsTreeNode& node = tree.nodes[i];
    mix(node.parentOrNext);
    mix(node.height);
    if (node.height == -1) {
      continue;
    }
    mix(node.child1);
    mix(node.child2);
    mix(node.userData == nullptr ? -1 : static_cast<const char*>(node.userData) - pinnedPayloads);
    for (float value : {node.box.lower.x, node.box.lower.y, node.box.upper.x, node.box.upper.y}) {
      mix(bits(value));
    }
  }
  return hash;
}

TEST(BoundsTreePinTest, SmallSequenceBuildsExactlyThisTree) {
  BoundsTree tree;
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 9; ++i) {
    // A row growing right, then left, with a step up every third box: sorted insertion forces
    // rotations of both kinds.
    const float x = float(i < 5 ? 2 * i : 8 - 2 * i);
    const float y = float(i / 3);
    ids.push_back(tree.CreateProxy(Box(x, y, x + 1, y + 1), &pinnedPayloads[i]));
  }
  EXPECT_TRUE(tree.MoveProxy(ids[1], Box(20, -4, 21, -3)));
  EXPECT_FALSE(tree.MoveProxy(ids[6], Box(-3.75f, 2.25f, -3.5f, 2.5f)));
  tree.DestroyProxy(ids[4]);
  tree.DestroyProxy(ids[0]);
  ASSERT_EQ(tree.Validate(), 0);

  struct Node {
    int32_t index;
    Aabb box;
    int32_t parentOrNext;
    int32_t child1;
    int32_t child2;
    int32_t height;
  };
  const Node expected[] = {
      {1, Box(20, -4, 21, -3), 2, -1, -1, 0}, {2, Box(4, -4, 21, 1), 6, 3, 1, 1},
      {3, Box(4, 0, 5, 1), 2, -1, -1, 0},     {4, Box(-8, -4, 21, 3), -1, 14, 6, 3},
      {5, Box(6, 1, 7, 2), 6, -1, -1, 0},     {6, Box(4, -4, 21, 2), 4, 2, 5, 2},
      {9, Box(-2, 1, -1, 2), 12, -1, -1, 0},  {11, Box(-4, 2, -3, 3), 12, -1, -1, 0},
      {12, Box(-4, 1, -1, 3), 14, 9, 11, 1},  {13, Box(-6, 2, -5, 3), 16, -1, -1, 0},
      {14, Box(-8, 1, -1, 3), 4, 12, 16, 2},  {15, Box(-8, 2, -7, 3), 16, -1, -1, 0},
      {16, Box(-8, 2, -5, 3), 14, 13, 15, 1},
  };
  const std::vector<int32_t> freeChain = {0,  10, 7,  8,  17, 18, 19, 20, 21, 22,
                                          23, 24, 25, 26, 27, 28, 29, 30, 31};
  EXPECT_EQ(tree.root, 4);
  EXPECT_EQ(tree.nodeCount, int32_t(std::size(expected)));
  EXPECT_EQ(tree.insertCount, 10);
  for (const Node& e : expected) {
    SCOPED_TRACE(e.index);
    const BoundsTreeNode& node = tree.nodes[e.index];
    EXPECT_TRUE(SameBits(node.box, e.box));
    EXPECT_EQ(node.parentOrNext, e.parentOrNext);
    EXPECT_EQ(node.child1, e.child1);
    EXPECT_EQ(node.child2, e.child2);
    EXPECT_EQ(node.height, e.height);
  }
  std::vector<int32_t> chain;
  for (int32_t index = tree.freeHead; index != -1 && chain.size() < 64;
       index = tree.nodes[index].parentOrNext) {
    chain.push_back(index);
  }
  EXPECT_EQ(chain, freeChain);
}

// A long seeded run through pool growth, both rotations, NaN and point boxes, reinserting and
// contained moves and destroys. Coordinates come from the generator's raw output, whose sequence
// the standard fixes, so the run is the same under every standard library.
TEST(BoundsTreePinTest, SeededSequenceBuildsTheSameTreeEveryTime) {
  std::mt19937 random(424242);
  auto coordinate = [&random] { return float(random() % 100000) / 1000.0f; };  // [0, 100)
  auto extent = [&random] { return float(random() % 6000) / 1000.0f; };        // [0, 6)
  BoundsTree tree;
  std::vector<int32_t> live;
  std::vector<uint64_t> fingerprints;
  auto create = [&](int32_t step, uint32_t choice) {
    const Vec2 lower{coordinate(), coordinate()};
    Aabb box{lower, lower + Vec2{extent(), extent()}};
    if (choice % 16 == 1) {
      box.upper = box.lower;
    } else if (choice % 64 == 2) {
      box.lower.y = std::nanf("");
    }
    return tree.CreateProxy(box, &pinnedPayloads[step % 8192]);
  };
  auto move = [&](int32_t id, uint32_t kind) {
    const Aabb old = tree.nodes[id].box;
    Aabb box;
    if (kind == 0) {
      box = Aabb{old.lower + Vec2{0.125f, 0.125f}, old.upper - Vec2{0.125f, 0.125f}};
    } else {
      const float reach = kind == 1 ? 0.5f : 20.0f;
      const Vec2 shift{reach * (coordinate() / 50.0f - 1.0f),
                       reach * (coordinate() / 50.0f - 1.0f)};
      const Vec2 lower = old.lower + shift;
      box = Aabb{lower, lower + Vec2{extent(), extent()}};
    }
    (void)tree.MoveProxy(id, box);
  };
  auto check = [&](int32_t step) {
    if ((step + 1) % 1000 == 0) {
      ASSERT_EQ(tree.Validate(), 0) << "step " << step;
      fingerprints.push_back(TreeFingerprint(tree));
    }
  };
  ASSERT_NO_FATAL_FAILURE(RunSeededOperations(random, tree, live, create, move, check));
  // Empty the tree again, which lifts siblings to the root on the last destroys.
  for (size_t k = 0; k < live.size(); ++k) {
    tree.DestroyProxy(live[k]);
    if ((k + 1) % 200 == 0 || k + 2 >= live.size()) {
      ASSERT_EQ(tree.Validate(), 0) << "destroy " << k;
      fingerprints.push_back(TreeFingerprint(tree));
    }
  }
  const std::vector<uint64_t> expected = {
      // After 1000, 2000, 3000 and 4000 operations.
      0xdb4201c16af99c2eull, 0x5e69858461488a61ull, 0x6a4ef51655ad13e9ull, 0x1e516578e03c6ca9ull,
      // After 200 and 400 destroys, with one proxy left, and empty.
      0x2ce98fb443c891aaull, 0xd50909ad51dc30b8ull, 0x4801083954ce605full, 0xfee3a9677fcbf2deull};
  EXPECT_EQ(fingerprints, expected);
  EXPECT_EQ(tree.nodeCapacity, 2048);
  EXPECT_EQ(tree.freeHead, 17);
  EXPECT_EQ(tree.insertCount, 2468);
}

TEST(BoundsTreeDeathTest, IdsThatAreNotLiveProxiesAreCaught) {
  BoundsTree tree;
  const int32_t a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
  const int32_t b = tree.CreateProxy(Box(2, 0, 3, 1), nullptr);
  const int32_t internal = tree.root;
  tree.DestroyProxy(b);
  PLANAR_EXPECT_DEBUG_DEATH(tree.DestroyProxy(b), "");
  PLANAR_EXPECT_DEBUG_DEATH(tree.MoveProxy(internal == a ? b : internal, Box(5, 5, 6, 6)), "");
  PLANAR_EXPECT_DEBUG_DEATH(tree.DestroyProxy(-1), "");
  PLANAR_EXPECT_DEBUG_DEATH(tree.MoveProxy(tree.nodeCapacity, Box(0, 0, 1, 1)), "");
}

}  // namespace
}  // namespace planar
