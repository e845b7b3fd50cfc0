// BoundsTree: the broad phase's dynamic tree of axis-aligned boxes. Leaves hold a caller's box and
// user pointer, internal nodes the union of their two children; the tree lives in one pooled node
// array, balances itself by rotations, and answers box queries and ray casts without allocating.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "planar/common/geometry.h"
#include "planar/common/ray.h"

namespace planar {

// One node of the pool. A node is in the tree (leaf or internal) or on the free chain.
struct BoundsTreeNode {
  Aabb box;              // leaf: the caller's box; internal: union of the children's boxes
  void* userData;        // leaf: the caller's payload, not owned; null for internal and fresh nodes
  int32_t parentOrNext;  // in the tree: parent (-1 at the root); free: next free node (-1 ends)
  int32_t child1;        // first child; -1 for a leaf
  int32_t child2;        // second child; -1 for a leaf
  int32_t height;        // leaf 0; internal 1 + the larger child height; -1 when free

  [[nodiscard]] bool IsLeaf() const { return child1 == -1; }
};
// Four nodes fit in 160 bytes: the pool stays dense for the cache-bound walks.
static_assert(sizeof(BoundsTreeNode) == 40);
static_assert(offsetof(BoundsTreeNode, userData) == 16 && offsetof(BoundsTreeNode, height) == 36);

// A tree of proxies. Proxy ids are the indices of their leaf nodes; an id stays valid, and keeps
// naming the same proxy, from CreateProxy until DestroyProxy, whatever the tree does meanwhile.
//
// Between operations the tree keeps five invariants (Validate checks them):
//   1. every internal node has two valid children; a leaf has -1 in both child fields;
//   2. every node in the tree names its parent in parentOrNext and the parent names it as a child;
//      the root has -1 there and `root` names it;
//   3. height is 0 for a leaf and 1 + the larger child height for an internal node;
//   4. the box of an internal node is the union of its children's boxes;
//   5. free nodes form one chain from freeHead through parentOrNext to -1, each of height -1.
//
// Not thread-safe for writers: readers (Query, RayCast) may run on several threads at once while
// nobody changes the tree.
class BoundsTree {
 public:
  // Entries of the fixed stack of a walk (Query, RayCast). A walk needs at most `height` of them;
  // deeper subtrees are walked through the parent links instead, so no tree overflows it.
  static constexpr int32_t kWalkStackCapacity = 64;

  // An empty tree with a pool of 16 free nodes, cleared to zero and chained 0 -> 1 -> ... -> 15.
  BoundsTree();
  // Releases the node pool; user pointers are the caller's and are not touched.
  ~BoundsTree();
  BoundsTree(const BoundsTree&) = delete;
  BoundsTree& operator=(const BoundsTree&) = delete;

  // Takes a node off the free chain, doubling the pool when the chain is empty (the grown part is
  // not cleared). The node has parentOrNext, child1 and child2 -1, height 0, null userData, and
  // keeps whatever box it held. The pool may move: pointers into `nodes` become stale; indices
  // stay.
  [[nodiscard]] int32_t TakeNode();

  // Performs at most one rotation at node `index`, whose children and grandchildren must have
  // current heights and boxes, when its children's heights differ by more than 1. Returns the node
  // now standing at that place. Only the two rotated nodes get new boxes and heights; ancestors are
  // left to the caller.
  int32_t Rebalance(int32_t index);

  // Hangs the taken node `leaf`, whose box is set, into the tree: finds its sibling by the
  // perimeter-cost descent, links a new parent above the sibling, and refreshes and rebalances the
  // ancestors. Reads only the box of `leaf`. Counts the call in insertCount.
  void AttachLeaf(int32_t leaf);

  // Adds a proxy with `box` and the caller's `userData` (not owned) and returns its id. A box with
  // a NaN component is stored as the empty box (lower +inf, upper -inf), which overlaps no box
  // but one reaching infinity on all four sides, and enlarges no union.
  [[nodiscard]] int32_t CreateProxy(const Aabb& box, void* userData);

  // Removes proxy `proxyId`; its leaf and the leaf's parent return to the free chain and the
  // sibling takes the parent's place. `proxyId` must be a live proxy (asserted in debug builds).
  void DestroyProxy(int32_t proxyId);

  // Gives proxy `proxyId` the box `box`. While the stored box contains `box` nothing changes and
  // false is returned; otherwise the leaf is re-inserted with `box` (NaN stored as in CreateProxy)
  // and true is returned. `proxyId` must be a live proxy (asserted in debug builds).
  bool MoveProxy(int32_t proxyId, const Aabb& box);

  // Calls `callback(int32_t proxyId) -> bool` once for every proxy whose stored box overlaps `box`
  // (touching counts), in no particular order; a callback returning false ends the walk. The
  // callback must not change the tree. Allocates nothing.
  //
  //   int32_t hits = 0;
  //   tree.Query(Aabb{{0, 0}, {4, 4}}, [&](int32_t id) {
  //     hits += 1;
  //     return true;  // false would stop here
  //   });
  template <typename F>
  void Query(const Aabb& box, F&& callback) const;

  // Casts the world segment from input.from to input.from + input.maxFraction*(input.to -
  // input.from), maxFraction >= 0, through the tree. Calls `callback(const RayInput& input, int32_t
  // proxyId) -> float` for every proxy whose box the current segment crosses or touches, in no
  // particular order; the RayInput passed holds the caller's from and to with the current
  // maxFraction. The callback answers the maxFraction for the rest of the walk: 0 (or any value
  // not above 0, NaN included) ends it, a value below the current one clips the segment and prunes
  // the walk, and the value it was given goes on unchanged. A larger value is ignored: the segment
  // never grows beyond what the caller asked for. The callback must not change the tree.
  //
  // This holds at every magnitude, boxes at the top of the float range included, within float
  // rounding, which acts only where the segment meets a box's boundary closely:
  // - A box that contains `from` is always reported.
  // - Any other box that the segment crosses is reported unless the segment meets it only within
  //   2^-23 of the distance from `from` plus 2^-145 (to - from and each corner's offset from
  //   `from` are rounded, the latter also where it falls below the normal floats), or only at its
  //   end, within 2^-24 of the end's coordinates plus 2^-23 of the segment's length (the end is
  //   rounded).
  // - A box that the segment passes as closely may be reported too, and so may, where the end
  //   overflows to infinity, one with an infinite bound beyond the true end.
  //
  // A ray with NaN in from, to or maxFraction, or whose end is undefined (inf - inf, or 0 * inf
  // from a maxFraction of 0 and an infinite to - from), crosses no box. Along an axis on which the
  // ray does not move, the end keeps from's coordinate, whatever maxFraction. Boxes with infinite
  // bounds are crossed where the segment meets them. Where to - from is not finite (an infinite
  // `to`, or a difference that overflows) the ray has no usable line: every box that its own box
  // overlaps counts as crossed.
  //
  //   float nearest = 1.0f;  // closest hit, as a fraction of the ray
  //   tree.RayCast(RayInput{{0, 0}, {10, 0}, 1.0f}, [&](const RayInput& in, int32_t id) {
  //     RayHit hit;
  //     if (!shapes[id]->RayCast(&hit, in, transforms[id], 0)) {
  //       return in.maxFraction;  // missed this proxy: go on unchanged
  //     }
  //     nearest = hit.fraction;
  //     return hit.fraction;  // only nearer proxies matter from here on
  //   });
  template <typename F>
  void RayCast(const RayInput& input, F&& callback) const;

  // 0 when the five invariants above hold and nodeCount matches the nodes in the tree, otherwise
  // the number (1 to 5) of the first broken invariant found (a wrong nodeCount counts as 5).
  // Allocates nothing; linear in nodeCapacity. For tests and debugging.
  [[nodiscard]] int32_t Validate() const;

  // Height of the tree: 0 for one leaf, -1 when empty.
  [[nodiscard]] int32_t Height() const { return root == -1 ? -1 : nodes[root].height; }

  int32_t root;           // top node, -1 when the tree is empty
  BoundsTreeNode* nodes;  // the pool, owned; obtained from AllocateMemory
  int32_t nodeCount;      // nodes in use (leaves and internal nodes)
  int32_t nodeCapacity;   // nodes in the pool: 16, doubled at each growth
  int32_t freeHead;       // first free node, -1 when none is free
  int32_t reserved;       // 0; not used by the tree
  int32_t insertCount;    // calls of AttachLeaf since construction

 private:
  // Lays the free chain over the pool nodes from `first` to the last, in index order, each of
  // height -1, and makes `first` its head. Touches no other field.
  void ChainFreeNodes(int32_t first);
  // Puts `newChild` in the slot of `parent` that holds `oldChild`, or makes it the root when
  // `parent` is -1. The caller sets newChild's parentOrNext.
  void ReplaceChild(int32_t parent, int32_t oldChild, int32_t newChild);
  // True when `proxyId` names a leaf in the tree.
  [[nodiscard]] bool IsLiveProxy(int32_t proxyId) const;
  // Takes `leaf` out of the tree; its parent goes back to the free chain.
  void DetachLeaf(int32_t leaf);
  // Puts node `index` back on the free chain.
  void FreeNode(int32_t index);
  // From `index` up to the root: rebalance, then refresh the height and box of each node.
  void RefreshAncestors(int32_t index);

  // Asks the cache for the children of `node`, if it has any. Only a hint.
  void PrefetchChildren(const BoundsTreeNode& node) const {
#if defined(__GNUC__) || defined(__clang__)
    if (!node.IsLeaf()) {
      __builtin_prefetch(nodes + node.child1);
      __builtin_prefetch(nodes + node.child2);
    }
#else
    (void)node;
#endif
  }

  // True when every corner of `box` lies strictly on one side of the line through the point
  // 2 * `halfPoint` with the finite normal `normal`, no component of which exceeds 1 in size, as
  // far as float rounding shows it (see the body); false for a zero normal and for a box that
  // contains the point.
  [[nodiscard]] static bool LineMissesBox(Vec2 halfPoint, Vec2 normal, const Aabb& box);

  // Depth-first walk of the nodes whose boxes pass `overlaps(const Aabb&) -> bool`, calling
  // `visit(int32_t leaf) -> bool` on each such leaf until it answers false.
  template <typename Overlaps, typename Visit>
  void Walk(Overlaps& overlaps, Visit& visit) const;
  // The same walk restricted to the subtree under `top`, steered by the parent links instead of
  // a stack. Returns false when `visit` ended the walk.
  template <typename Overlaps, typename Visit>
  bool WalkSubtreeByParentLinks(int32_t top, Overlaps& overlaps, Visit& visit) const;
};

template <typename Overlaps, typename Visit>
void BoundsTree::Walk(Overlaps& overlaps, Visit& visit) const {
  if (root == -1 || !overlaps(nodes[root].box)) {
    return;
  }
  // Children are tested before they are entered, and the walk goes straight on into a passing
  // child: only a second child that passes along with the first waits on the stack. This keeps
  // the stack traffic and the dependent loads per step low, which is what a walk costs.
  int32_t stack[kWalkStackCapacity];
  int32_t count = 0;
  int32_t index = root;
  for (;;) {
    const BoundsTreeNode& node = nodes[index];
    if (node.IsLeaf()) {
      if (!visit(index)) {
        return;
      }
    } else if (count == kWalkStackCapacity) {
      // The stack is full only in a tree far out of balance: finish this subtree without it.
      if (!WalkSubtreeByParentLinks(index, overlaps, visit)) {
        return;
      }
    } else {
      const int32_t child1 = node.child1;
      const int32_t child2 = node.child2;
      const bool enter1 = overlaps(nodes[child1].box);
      const bool enter2 = overlaps(nodes[child2].box);
      if (enter1 && enter2) {
        stack[count++] = child2;
      }
      if (enter1 || enter2) {
        index = enter1 ? child1 : child2;
        continue;
      }
    }
    if (count == 0) {
      return;
    }
    index = stack[--count];
  }
}

template <typename Overlaps, typename Visit>
bool BoundsTree::WalkSubtreeByParentLinks(int32_t top, Overlaps& overlaps, Visit& visit) const {
  int32_t index = top;
  for (;;) {
    const BoundsTreeNode& node = nodes[index];
    if (overlaps(node.box)) {
      if (!node.IsLeaf()) {
        index = node.child1;
        continue;
      }
      if (!visit(index)) {
        return false;
      }
    }
    // The subtree of `index` is done: climb past every node that was a second child, then cross
    // over to the second child of the first ancestor entered through its first child.
    while (index != top && nodes[nodes[index].parentOrNext].child2 == index) {
      index = nodes[index].parentOrNext;
    }
    if (index == top) {
      return true;
    }
    index = nodes[nodes[index].parentOrNext].child2;
  }
}

template <typename F>
void BoundsTree::Query(const Aabb& box, F&& callback) const {
  const Aabb queryBox = box;  // a copy the compiler may keep in registers
  auto overlaps = [&queryBox](const Aabb& nodeBox) { return BoxesOverlap(nodeBox, queryBox); };
  auto visit = [&callback](int32_t proxyId) { return static_cast<bool>(callback(proxyId)); };
  Walk(overlaps, visit);
}

template <typename F>
void BoundsTree::RayCast(const RayInput& input, F&& callback) const {
  const Vec2 from = input.from;
  const Vec2 delta = input.to - input.from;
  // A normal of the segment, times the power of two that brings its larger component into
  // [0.5, 1): only signs are read below, and at that size the products of the line test neither
  // overflow nor fall below the normal floats unless the offsets they scale do. Where to - from
  // is not finite the ray has no usable line, and the zero normal lets the box overlap alone
  // decide.
  Vec2 normal = LeftPerpendicular(delta);
  const float largest = std::fmax(std::fabs(normal.x), std::fabs(normal.y));
  if (!(largest <= std::numeric_limits<float>::max())) {
    normal = {0.0f, 0.0f};
  } else if (largest > 0.0f) {
    int exponent = 0;
    (void)std::frexp(largest, &exponent);  // largest = m * 2^exponent, m in [0.5, 1)
    // A component too small beside the other to survive the scaling keeps its sign as the least
    // denormal: on which side of the line an infinite bound lies depends on it.
    auto scale = [exponent](float component) {
      const float scaled = std::ldexp(component, -exponent);
      return scaled == 0.0f && component != 0.0f
                 ? std::copysign(std::numeric_limits<float>::denorm_min(), component)
                 : scaled;
    };
    normal = {scale(normal.x), scale(normal.y)};
  }
  // Offsets from `from` are formed halved, so that they cannot overflow (see LineMissesBox).
  const Vec2 halfFrom = 0.5f * from;
  float maxFraction = input.maxFraction;

  Aabb segmentBox;
  auto fitSegmentBox = [&] {
    // Along an axis on which the ray does not move, the end keeps from's coordinate (an infinite
    // maxFraction times 0 would make it NaN).
    const Vec2 end = {delta.x == 0.0f ? from.x : from.x + maxFraction * delta.x,
                      delta.y == 0.0f ? from.y : from.y + maxFraction * delta.y};
    segmentBox.lower = {from.x < end.x ? from.x : end.x, from.y < end.y ? from.y : end.y};
    segmentBox.upper = {from.x < end.x ? end.x : from.x, from.y < end.y ? end.y : from.y};
  };
  fitSegmentBox();
  // A NaN maxFraction, or NaN in from or to, or an end that is undefined (inf - inf, 0 * inf),
  // which leaves NaN in the segment's box: such a ray crosses nothing. (A zero-length ray takes
  // its end from `from` whatever maxFraction, hence the test of maxFraction itself.) A later,
  // smaller maxFraction brings no NaN in.
  if (std::isnan(maxFraction) || std::isnan(segmentBox.lower.x) || std::isnan(segmentBox.lower.y) ||
      std::isnan(segmentBox.upper.x) || std::isnan(segmentBox.upper.y)) {
    return;
  }

  // The segment crosses a box when their boxes overlap and the box's corners do not all lie
  // strictly on one side of the segment's line (LineMissesBox). A box with a NaN bound fails the
  // overlap.
  auto overlaps = [&](const Aabb& box) {
    return BoxesOverlap(box, segmentBox) && !LineMissesBox(halfFrom, normal, box);
  };
  auto visit = [&](int32_t proxyId) {
    // The leaf passed its test when it was pushed; the segment may have been clipped since.
    if (!overlaps(nodes[proxyId].box)) {
      return true;
    }
    const RayInput clipped{input.from, input.to, maxFraction};
    const float answer = static_cast<float>(callback(clipped, proxyId));
    // Written so that NaN stops the walk.
    if (!(answer > 0.0f)) {
      return false;
    }
    if (answer < maxFraction) {
      maxFraction = answer;
      fitSegmentBox();
    }
    return true;
  };
  Walk(overlaps, visit);
}

inline bool BoundsTree::LineMissesBox(Vec2 halfPoint, Vec2 normal, const Aabb& box) {
  // low and high: the least and greatest of normal . (corner - point) / 2 over the four corners,
  // summed axis by axis. The halved offsets never overflow, and neither do their products with
  // the normal (components at most 1) nor the sums of two such, so only an infinite bound gives
  // an infinite term, of the right sign, or NaN where the normal's component is 0 (0 * inf).
  // Each term rounds its exact value with the same monotonic rounding, and so does each sum, so
  // low > 0 (or high < 0) holds only when it holds for the rounded halved offsets: only their
  // rounding (a relative 2^-24, and 2^-150 where halving a bound leaves the normal floats) can
  // hide a box, never the products, the sums or an underflow. When the point lies in the box,
  // every halved offset to a lower bound is <= 0 and to an upper bound >= 0 after rounding too,
  // so low <= 0 <= high: such a box is never missed.
  //
  // A zero component of the normal means that the segment runs along the other axis, where its
  // box is a line and the box overlap, exact, has already decided; NaN compares false and shows
  // no miss.
  const float lowerX = normal.x * (0.5f * box.lower.x - halfPoint.x);
  const float upperX = normal.x * (0.5f * box.upper.x - halfPoint.x);
  const float lowerY = normal.y * (0.5f * box.lower.y - halfPoint.y);
  const float upperY = normal.y * (0.5f * box.upper.y - halfPoint.y);
  const float low = (lowerX < upperX ? lowerX : upperX) + (lowerY < upperY ? lowerY : upperY);
  const float high = (lowerX < upperX ? upperX : lowerX) + (lowerY < upperY ? upperY : lowerY);
  return low > 0.0f || high < 0.0f;
}

}  // namespace planar
