// The broad phase on its standard workload: N proxies in a square world of side 4*sqrt(N), boxes
// of side 0.5 to 2 stored enlarged by a margin of 0.1; each step moves 10% of them by up to 0.5
// in x and y and then collects the pairs. Also building, churn, box queries and ray casts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "planar/collision/broad_phase/bounds_tree.h"
#include "planar/collision/broad_phase/pair_finder.h"

namespace planar {
namespace {

constexpr float kMargin = 0.1f;

// A small fixed-seed generator, cheap enough not to weigh on the timings.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 32);
  }
  // Uniform in [low, high).
  float Uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
  }

 private:
  uint64_t state_;
};

Aabb Enlarged(const Aabb& box) {
  return Aabb{box.lower - Vec2{kMargin, kMargin}, box.upper + Vec2{kMargin, kMargin}};
}

// The proxies' tight boxes, scattered over the world.
struct World {
  explicit World(int32_t count) : side(4.0f * std::sqrt(static_cast<float>(count))) {
    Random random(12345);
    boxes.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
      const Vec2 size{random.Uniform(0.5f, 2.0f), random.Uniform(0.5f, 2.0f)};
      const Vec2 lower{random.Uniform(0, side - size.x), random.Uniform(0, side - size.y)};
      boxes.push_back(Aabb{lower, lower + size});
    }
  }

  // Moves box `index` by up to 0.5 in x and y, kept inside the world.
  const Aabb& Move(int32_t index, Random* random) {
    Aabb& box = boxes[index];
    const Vec2 size = box.upper - box.lower;
    Vec2 lower = box.lower + Vec2{random->Uniform(-0.5f, 0.5f), random->Uniform(-0.5f, 0.5f)};
    lower.x = std::fmin(std::fmax(lower.x, 0.0f), side - size.x);
    lower.y = std::fmin(std::fmax(lower.y, 0.0f), side - size.y);
    box = Aabb{lower, lower + size};
    return box;
  }

  float side;
  std::vector<Aabb> boxes;
};

// Inserts every box of `world`, enlarged, and returns the proxy ids in the world's order.
std::vector<int32_t> InsertAll(const World& world, BoundsTree* tree) {
  std::vector<int32_t> ids;
  for (const Aabb& box : world.boxes) {
    ids.push_back(tree->CreateProxy(Enlarged(box), nullptr));
  }
  return ids;
}

void SetTreeCounters(benchmark::State& state, const BoundsTree& tree) {
  state.counters["height"] = tree.Height();
  state.counters["nodes"] = tree.nodeCount;
}

// The standard step's scene: a pair finder over the world, its first pairs already collected.
class StepScene {
 public:
  explicit StepScene(int32_t count) : world_(count), random_(987654321) {
    for (const Aabb& box : world_.boxes) {
      ids_.push_back(finder.CreateProxy(Enlarged(box), nullptr));
    }
    finder.UpdatePairs([](void*, void*) {});
  }

  // Moves 10% of the proxies (drawn at random, so some twice) in the world; a proxy whose box
  // leaves its stored box is moved in the pair finder, which keeps the margin otherwise.
  void MoveSome() {
    const int32_t count = static_cast<int32_t>(ids_.size());
    for (int32_t k = 0; k < count / 10; ++k) {
      const int32_t index = static_cast<int32_t>(random_.Next() % static_cast<uint32_t>(count));
      const Aabb& box = world_.Move(index, &random_);
      if (!BoxContains(finder.tree.nodes[ids_[index]].box, box)) {
        finder.MoveProxy(ids_[index], Enlarged(box));
      }
    }
  }

  PairFinder finder;

 private:
  World world_;
  Random random_;
  std::vector<int32_t> ids_;
};

// One simulation step: 10% of the proxies move, then the pairs are collected.
void BM_Step(benchmark::State& state) {
  StepScene scene(static_cast<int32_t>(state.range(0)));
  int64_t pairs = 0;
  for (auto _ : state) {
    scene.MoveSome();
    scene.finder.UpdatePairs([&pairs](void*, void*) { ++pairs; });
  }
  state.counters["pairs"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
  SetTreeCounters(state, scene.finder.tree);
}
BENCHMARK(BM_Step)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The pair phase of the same step alone: only UpdatePairs is timed, the moves before it are not.
void BM_PairPhase(benchmark::State& state) {
  StepScene scene(static_cast<int32_t>(state.range(0)));
  int64_t pairs = 0;
  int64_t moves = 0;
  for (auto _ : state) {
    scene.MoveSome();
    moves += scene.finder.moveCount;
    const auto start = std::chrono::steady_clock::now();
    scene.finder.UpdatePairs([&pairs](void*, void*) { ++pairs; });
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.counters["pairs"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
  state.counters["moves"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PairPhase)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 10% of the proxies move, without collecting pairs: the cost of re-insertion alone.
void BM_MoveProxy(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  World world(count);
  BoundsTree tree;
  std::vector<int32_t> ids = InsertAll(world, &tree);
  Random random(24680);
  const int32_t moving = count / 10;
  for (auto _ : state) {
    for (int32_t k = 0; k < moving; ++k) {
      const int32_t index = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(count));
      const Aabb& box = world.Move(index, &random);
      if (!BoxContains(tree.nodes[ids[index]].box, box)) {
        tree.MoveProxy(ids[index], Enlarged(box));
      }
    }
  }
  SetTreeCounters(state, tree);
}
BENCHMARK(BM_MoveProxy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Building the tree of N proxies from empty.
void BM_Build(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  World world(count);
  for (auto _ : state) {
    BoundsTree tree;
    for (const Aabb& box : world.boxes) {
      benchmark::DoNotOptimize(tree.CreateProxy(Enlarged(box), nullptr));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Build)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10% of the proxies destroyed and created again elsewhere.
void BM_DestroyCreate(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  World world(count);
  BoundsTree tree;
  std::vector<int32_t> ids = InsertAll(world, &tree);
  Random random(13579);
  const int32_t churning = count / 10;
  for (auto _ : state) {
    for (int32_t k = 0; k < churning; ++k) {
      const int32_t index = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(count));
      tree.DestroyProxy(ids[index]);
      ids[index] = tree.CreateProxy(Enlarged(world.Move(index, &random)), nullptr);
    }
  }
  SetTreeCounters(state, tree);
}
BENCHMARK(BM_DestroyCreate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Box queries with the stored boxes of random proxies, as UpdatePairs issues them.
void BM_Query(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  World world(count);
  BoundsTree tree;
  std::vector<int32_t> ids = InsertAll(world, &tree);
  constexpr int32_t kQueries = 10000;
  Random random(11);
  int64_t found = 0;
  for (auto _ : state) {
    for (int32_t k = 0; k < kQueries; ++k) {
      const int32_t index = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(count));
      tree.Query(tree.nodes[ids[index]].box, [&found](int32_t) {
        ++found;
        return true;
      });
    }
  }
  state.counters["perQuery"] = benchmark::Counter(
      kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found) / kQueries, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Query)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10,000 rays of length a quarter of the world side, counting the boxes each crosses.
void BM_RayCast(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  World world(count);
  BoundsTree tree;
  for (const Aabb& box : world.boxes) {
    (void)tree.CreateProxy(Enlarged(box), nullptr);
  }
  constexpr int32_t kRays = 10000;
  std::vector<RayInput> rays;
  Random random(31337);
  const float length = 0.25f * world.side;
  for (int32_t k = 0; k < kRays; ++k) {
    const Vec2 from{random.Uniform(0, world.side), random.Uniform(0, world.side)};
    const float angle = random.Uniform(0, 6.2831853f);
    rays.push_back(RayInput{from, from + length * Vec2{std::cos(angle), std::sin(angle)}, 1.0f});
  }
  int64_t crossed = 0;
  for (auto _ : state) {
    for (const RayInput& ray : rays) {
      tree.RayCast(ray, [&crossed](const RayInput& input, int32_t) {
        ++crossed;
        return input.maxFraction;
      });
    }
  }
  state.counters["perRay"] = benchmark::Counter(
      kRays, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["crossed"] =
      benchmark::Counter(static_cast<double>(crossed) / kRays, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RayCast)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace planar
