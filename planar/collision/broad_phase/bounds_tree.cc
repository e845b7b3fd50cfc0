#include "planar/collision/broad_phase/bounds_tree.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "planar/platform/memory.h"

namespace planar {
namespace {

constexpr int32_t kInitialNodeCapacity = 16;

// union(a, b): Aabb::Enclose into a new box.
Aabb Union(const Aabb& a, const Aabb& b) {
  Aabb result;
  result.Enclose(a, b);
  return result;
}

int32_t Max(int32_t a, int32_t b) {
  return a > b ? a : b;
}

bool HasNaN(const Aabb& box) {
  return std::isnan(box.lower.x) || std::isnan(box.lower.y) || std::isnan(box.upper.x) ||
         std::isnan(box.upper.y);
}

// The box a proxy stores for `box`. A NaN in a leaf would spread through the unions above it
// (Enclose keeps the second value when unordered) and hide its neighbours from every query, so
// such a box is stored as the empty box, which overlaps no finite box and leaves every union
// unchanged.
Aabb StoredBox(const Aabb& box) {
  if (!HasNaN(box)) {
    return box;
  }
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  return Aabb{{kInfinity, kInfinity}, {-kInfinity, -kInfinity}};
}

// Equal as floats, or both NaN.
bool SameValue(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether `box` is the union of the two children's boxes, in either order of Enclose (the order
// decides the sign of a zero and which NaN survives, nothing else).
bool IsUnionOf(const Aabb& box, const Aabb& a, const Aabb& b) {
  const Aabb ab = Union(a, b);
  const Aabb ba = Union(b, a);
  auto same = [](float value, float first, float second) {
    return SameValue(value, first) || SameValue(value, second);
  };
  return same(box.lower.x, ab.lower.x, ba.lower.x) && same(box.lower.y, ab.lower.y, ba.lower.y) &&
         same(box.upper.x, ab.upper.x, ba.upper.x) && same(box.upper.y, ab.upper.y, ba.upper.y);
}

}  // namespace

BoundsTree::BoundsTree() {
  root = -1;
  nodeCapacity = kInitialNodeCapacity;
  nodeCount = 0;
  nodes = static_cast<BoundsTreeNode*>(
      AllocateMemory(kInitialNodeCapacity * static_cast<int32_t>(sizeof(BoundsTreeNode))));
  std::memset(static_cast<void*>(nodes), 0, kInitialNodeCapacity * sizeof(BoundsTreeNode));
  ChainFreeNodes(0);
  reserved = 0;
  insertCount = 0;
}

BoundsTree::~BoundsTree() {
  FreeMemory(nodes);
}

int32_t BoundsTree::TakeNode() {
  if (freeHead == -1) {
    assert(nodeCount == nodeCapacity);
    BoundsTreeNode* oldNodes = nodes;
    nodeCapacity *= 2;
    nodes = static_cast<BoundsTreeNode*>(
        AllocateMemory(nodeCapacity * static_cast<int32_t>(sizeof(BoundsTreeNode))));
    std::memcpy(static_cast<void*>(nodes), oldNodes, nodeCount * sizeof(BoundsTreeNode));
    FreeMemory(oldNodes);
    ChainFreeNodes(nodeCount);
  }
  const int32_t index = freeHead;
  BoundsTreeNode& node = nodes[index];
  freeHead = node.parentOrNext;
  node.parentOrNext = -1;
  node.child1 = -1;
  node.child2 = -1;
  node.height = 0;
  node.userData = nullptr;
  ++nodeCount;
  return index;
}

void BoundsTree::ChainFreeNodes(int32_t first) {
  for (int32_t i = first; i < nodeCapacity - 1; ++i) {
    nodes[i].parentOrNext = i + 1;
    nodes[i].height = -1;
  }
  nodes[nodeCapacity - 1].parentOrNext = -1;
  nodes[nodeCapacity - 1].height = -1;
  freeHead = first;
}

void BoundsTree::ReplaceChild(int32_t parent, int32_t oldChild, int32_t newChild) {
  if (parent == -1) {
    root = newChild;
  } else if (nodes[parent].child1 == oldChild) {
    nodes[parent].child1 = newChild;
  } else {
    nodes[parent].child2 = newChild;
  }
}

int32_t BoundsTree::Rebalance(int32_t index) {
  const int32_t a = index;
  BoundsTreeNode& nodeA = nodes[a];
  if (nodeA.IsLeaf() || nodeA.height < 2) {
    return a;
  }
  const int32_t b = nodeA.child1;
  const int32_t c = nodeA.child2;
  BoundsTreeNode& nodeB = nodes[b];
  BoundsTreeNode& nodeC = nodes[c];
  const int32_t balance = nodeC.height - nodeB.height;

  // The rising child takes a as its first child and keeps its taller child (on equal heights its
  // second child); its other child moves down into the slot of a that the rising child left.
  // a's former parent (or the root) is pointed at the rising child last: done earlier, that write
  // would make the compiler reload the rotated nodes. The two branches are mirrors: b and c swap,
  // and so do a's second and first slot.
  if (balance > 1) {
    const int32_t f = nodeC.child1;
    const int32_t g = nodeC.child2;
    const int32_t kept = nodes[f].height > nodes[g].height ? f : g;
    const int32_t moved = kept == f ? g : f;
    BoundsTreeNode& nodeKept = nodes[kept];
    BoundsTreeNode& nodeMoved = nodes[moved];
    nodeC.child1 = a;
    nodeC.parentOrNext = nodeA.parentOrNext;
    nodeA.parentOrNext = c;
    nodeC.child2 = kept;
    nodeA.child2 = moved;
    nodeMoved.parentOrNext = a;
    nodeA.box.Enclose(nodeB.box, nodeMoved.box);
    nodeC.box.Enclose(nodeA.box, nodeKept.box);
    nodeA.height = 1 + Max(nodeB.height, nodeMoved.height);
    nodeC.height = 1 + Max(nodeA.height, nodeKept.height);
    ReplaceChild(nodeC.parentOrNext, a, c);
    return c;
  }

  if (balance < -1) {
    const int32_t d = nodeB.child1;
    const int32_t e = nodeB.child2;
    const int32_t kept = nodes[d].height > nodes[e].height ? d : e;
    const int32_t moved = kept == d ? e : d;
    BoundsTreeNode& nodeKept = nodes[kept];
    BoundsTreeNode& nodeMoved = nodes[moved];
    nodeB.child1 = a;
    nodeB.parentOrNext = nodeA.parentOrNext;
    nodeA.parentOrNext = b;
    nodeB.child2 = kept;
    nodeA.child1 = moved;
    nodeMoved.parentOrNext = a;
    nodeA.box.Enclose(nodeC.box, nodeMoved.box);
    nodeB.box.Enclose(nodeA.box, nodeKept.box);
    nodeA.height = 1 + Max(nodeC.height, nodeMoved.height);
    nodeB.height = 1 + Max(nodeA.height, nodeKept.height);
    ReplaceChild(nodeB.parentOrNext, a, b);
    return b;
  }

  return a;
}

void BoundsTree::AttachLeaf(int32_t leaf) {
  ++insertCount;
  if (root == -1) {
    root = leaf;
    nodes[leaf].parentOrNext = -1;
    return;
  }

  const Aabb leafBox = nodes[leaf].box;

  // Descend toward the place where a new parent costs the least added perimeter.
  int32_t index = root;
  while (!nodes[index].IsLeaf()) {
    const BoundsTreeNode& node = nodes[index];
    const float area = node.box.Perimeter();
    const float combined = Union(node.box, leafBox).Perimeter();
    const float cost = 2.0f * combined;
    const float inheritance = 2.0f * (combined - area);

    auto descentCost = [&](int32_t child) {
      const BoundsTreeNode& childNode = nodes[child];
      const float enclosing = Union(leafBox, childNode.box).Perimeter();
      if (childNode.IsLeaf()) {
        return enclosing + inheritance;
      }
      return (enclosing - childNode.box.Perimeter()) + inheritance;
    };
    const float cost1 = descentCost(node.child1);
    const float cost2 = descentCost(node.child2);
    // The descent goes on into one of the two children: fetch both one level ahead.
    PrefetchChildren(nodes[node.child1]);
    PrefetchChildren(nodes[node.child2]);

    if (cost < cost1 && cost < cost2) {
      break;
    }
    index = cost1 < cost2 ? node.child1 : node.child2;
  }

  const int32_t sibling = index;
  const int32_t oldParent = nodes[sibling].parentOrNext;
  const int32_t newParent = TakeNode();
  BoundsTreeNode& parentNode = nodes[newParent];
  parentNode.parentOrNext = oldParent;
  parentNode.userData = nullptr;
  parentNode.box.Enclose(leafBox, nodes[sibling].box);

  parentNode.height = nodes[sibling].height + 1;
  ReplaceChild(oldParent, sibling, newParent);
  // The sibling keeps the first slot and the newcomer takes the second, so a sibling that was a
  // first child stays one.
  parentNode.child1 = sibling;
  parentNode.child2 = leaf;
  nodes[sibling].parentOrNext = newParent;
  nodes[leaf].parentOrNext = newParent;

  // The new parent's box, union(leaf, sibling), and its height are current: only a rotation
  // there replaces them, so the walk that refreshes boxes starts above it.
  const int32_t top = Rebalance(newParent);
  RefreshAncestors(nodes[top].parentOrNext);
}

void BoundsTree::RefreshAncestors(int32_t index) {
  while (index != -1) {
    // Rebalance's own test, made here on the children about to be read anyway: most nodes on the
    // way up need no rotation, and then the call is skipped.
    const int32_t balance = nodes[nodes[index].child2].height - nodes[nodes[index].child1].height;
    if (nodes[index].height >= 2 && (balance > 1 || balance < -1)) {
      index = Rebalance(index);
    }
    BoundsTreeNode& node = nodes[index];
    const BoundsTreeNode& child1 = nodes[node.child1];
    const BoundsTreeNode& child2 = nodes[node.child2];
    node.height = 1 + Max(child1.height, child2.height);
    node.box.Enclose(child1.box, child2.box);
    index = node.parentOrNext;
  }
}

void BoundsTree::FreeNode(int32_t index) {
  BoundsTreeNode& node = nodes[index];
  node.parentOrNext = freeHead;
  node.height = -1;
  freeHead = index;
  --nodeCount;
}

void BoundsTree::DetachLeaf(int32_t leaf) {
  if (leaf == root) {
    root = -1;
    return;
  }
  const int32_t parent = nodes[leaf].parentOrNext;
  const int32_t grandParent = nodes[parent].parentOrNext;
  const int32_t sibling =
      nodes[parent].child1 == leaf ? nodes[parent].child2 : nodes[parent].child1;

  nodes[sibling].parentOrNext = grandParent;
  ReplaceChild(grandParent, parent, sibling);
  FreeNode(parent);
  RefreshAncestors(grandParent);
}

bool BoundsTree::IsLiveProxy(int32_t proxyId) const {
  return 0 <= proxyId && proxyId < nodeCapacity && nodes[proxyId].height == 0 &&
         nodes[proxyId].IsLeaf();
}

int32_t BoundsTree::CreateProxy(const Aabb& box, void* userData) {
  const int32_t proxyId = TakeNode();
  nodes[proxyId].box = StoredBox(box);
  nodes[proxyId].userData = userData;
  AttachLeaf(proxyId);
  return proxyId;
}

void BoundsTree::DestroyProxy(int32_t proxyId) {
  assert(IsLiveProxy(proxyId));
  DetachLeaf(proxyId);
  FreeNode(proxyId);
}

bool BoundsTree::MoveProxy(int32_t proxyId, const Aabb& box) {
  assert(IsLiveProxy(proxyId));
  if (BoxContains(nodes[proxyId].box, box)) {
    return false;
  }
  DetachLeaf(proxyId);
  nodes[proxyId].box = StoredBox(box);
  AttachLeaf(proxyId);
  return true;
}

int32_t BoundsTree::Validate() const {
  // Free chain: bounded by the capacity, so a cycle cannot hang the check.
  int32_t freeCount = 0;
  for (int32_t index = freeHead; index != -1; index = nodes[index].parentOrNext) {
    if (index < 0 || index >= nodeCapacity || nodes[index].height != -1 ||
        freeCount == nodeCapacity) {
      return 5;
    }
    ++freeCount;
  }

  int32_t inTree = 0;
  int32_t rootCount = 0;
  for (int32_t index = 0; index < nodeCapacity; ++index) {
    const BoundsTreeNode& node = nodes[index];
    if (node.height == -1) {
      continue;
    }
    ++inTree;
    if (node.IsLeaf()) {
      if (node.child2 != -1) {
        return 1;
      }
    } else {
      const int32_t child1 = node.child1;
      const int32_t child2 = node.child2;
      if (child1 < 0 || child1 >= nodeCapacity || child2 < 0 || child2 >= nodeCapacity ||
          child1 == child2 || nodes[child1].height == -1 || nodes[child2].height == -1) {
        return 1;
      }
    }
    if (node.parentOrNext == -1) {
      ++rootCount;
      if (index != root) {
        return 2;
      }
    } else {
      const int32_t parent = node.parentOrNext;
      if (parent < 0 || parent >= nodeCapacity || nodes[parent].height == -1 ||
          (nodes[parent].child1 != index && nodes[parent].child2 != index)) {
        return 2;
      }
    }
    if (node.IsLeaf()) {
      if (node.height != 0) {
        return 3;
      }
      continue;
    }
    const BoundsTreeNode& child1 = nodes[node.child1];
    const BoundsTreeNode& child2 = nodes[node.child2];
    if (node.height != 1 + Max(child1.height, child2.height)) {
      return 3;
    }
    if (!IsUnionOf(node.box, child1.box, child2.box)) {
      return 4;
    }
  }
  if (rootCount != (root == -1 ? 0 : 1)) {
    return 2;
  }
  // Every pool node is either in the tree or on the chain, and nodeCount counts the former.
  if (inTree != nodeCount || inTree + freeCount != nodeCapacity) {
    return 5;
  }
  return 0;
}

}  // namespace planar
