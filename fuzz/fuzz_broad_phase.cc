// Drives a pair finder (and so its tree) with operations decoded from bytes: create, destroy,
// move, query, ray cast and pair updates, with arbitrary boxes (NaN, infinite, inverted, huge).
// The tree is validated after every operation, and every reported pair must be two distinct live
// proxies, reported once per update.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "planar/collision/broad_phase/pair_finder.h"

namespace {

planar::Aabb DecodeBox(planar::fuzz::FuzzInput& in) {
  const planar::Vec2 corner = in.Point();
  if (in.Byte() & 1) {
    // Any two corners, possibly inverted or non-finite.
    return {corner, in.Point()};
  }
  const planar::Vec2 size = {in.Float(), in.Float()};
  return {corner,
          corner + planar::Vec2{size.x < 0 ? -size.x : size.x, size.y < 0 ? -size.y : size.y}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);
  constexpr int kMaxOperations = 512;
  planar::PairFinder finder;
  std::vector<int32_t> live;
  // userData of the k-th created proxy is &tags[k]; alive[k] tells whether it still exists.
  std::vector<char> tags(kMaxOperations);
  std::vector<bool> alive(kMaxOperations, false);
  std::vector<int32_t> tagOf;  // by proxy id
  int created = 0;
  int operations = 0;

  while (!in.Empty() && operations++ < kMaxOperations) {
    switch (in.Byte() % 6) {
      case 0:
      case 1: {
        const int tag = created++;
        const int32_t id = finder.CreateProxy(DecodeBox(in), &tags[tag]);
        if (static_cast<size_t>(id) >= tagOf.size()) {
          tagOf.resize(static_cast<size_t>(id) + 1, -1);
        }
        tagOf[static_cast<size_t>(id)] = tag;
        alive[static_cast<size_t>(tag)] = true;
        live.push_back(id);
        break;
      }
      case 2:
        if (!live.empty()) {
          const size_t pick = static_cast<size_t>(in.Int(0, static_cast<int32_t>(live.size()) - 1));
          finder.DestroyProxy(live[pick]);
          alive[static_cast<size_t>(tagOf[static_cast<size_t>(live[pick])])] = false;
          live[pick] = live.back();
          live.pop_back();
        }
        break;
      case 3:
        if (!live.empty()) {
          const size_t pick = static_cast<size_t>(in.Int(0, static_cast<int32_t>(live.size()) - 1));
          finder.MoveProxy(live[pick], DecodeBox(in));
        }
        break;
      case 4: {
        const planar::Aabb box = DecodeBox(in);
        finder.tree.Query(box, [&](int32_t id) { return (id & 7) != 7 || (in.Byte() & 1); });
        const planar::RayInput ray{in.Point(), in.Point(), in.Float()};
        finder.tree.RayCast(ray, [&](const planar::RayInput& input, int32_t) {
          return (in.Byte() & 1) ? input.maxFraction : in.Float();
        });
        break;
      }
      default: {
        std::set<std::pair<const void*, const void*>> reported;
        finder.UpdatePairs([&](void* first, void* second) {
          const auto tagA = static_cast<const char*>(first) - tags.data();
          const auto tagB = static_cast<const char*>(second) - tags.data();
          const bool fresh =
              reported.insert({first, second}).second && reported.count({second, first}) == 0;
          if (first == second || !alive[static_cast<size_t>(tagA)] ||
              !alive[static_cast<size_t>(tagB)] || !fresh) {
            __builtin_trap();
          }
        });
        break;
      }
    }
    if (finder.tree.Validate() != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
