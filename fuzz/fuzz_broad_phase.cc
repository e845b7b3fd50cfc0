// Drives a pair finder (and so its tree) with operations decoded from bytes: create, destroy,
// move, query, ray cast and pair updates, with arbitrary boxes (NaN, infinite, inverted, huge).
// The tree is validated after every operation, and every reported pair must be two distinct live
// proxies, reported once per update. Box queries and ray casts are held to a brute force over the
// live proxies.
//
// The first byte picks the range of the finite values: any float, or one folded into the tame
// range (0, or 2^-30 to 2^30 in magnitude), where the ray cast's float arithmetic can neither
// overflow nor underflow, so its answers are compared within a rounding tolerance. Its bit 3 also
// scales every decoded value by a power of two from 2^-149 to 2^127, so that whole scenes reach
// the ends of the float range (boxes far past 1e19, up to FLT_MAX). In all modes box bounds are
// at times pushed out to infinity (endless walls, floors, ledges) or made NaN.
//
// At every magnitude, ray casts are also held to checks stated relative to the values involved:
// a finite box that contains the ray's start is always reported; every box that the segment
// crosses by more than 2^-21 of the magnitudes of its start, end, length and the box's finite
// bounds is reported; and, where to - from is finite, every report is a box that the segment
// meets within that tolerance. A segment whose end is infinite in floats (an infinite
// maxFraction, or an end that overflows) and a box with an infinite bound may meet arbitrarily
// far out, where the rounding of to - from grows without bound: such a pair is not held to the
// tolerance of the reports, and, for an infinite maxFraction, neither to that of the misses.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/trap.h"
#include "planar/collision/broad_phase/pair_finder.h"

namespace {

using planar::Aabb;
using planar::RayInput;
using planar::Vec2;
using planar::fuzz::FuzzInput;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void Check(bool condition) {
  if (!condition) {
    planar::fuzz::Trap();
  }
}

// A finite value the ray cast handles within the rounding tolerance below: 0, or a magnitude in
// [2^-36, 2^32], which takes in the sums of two folded values. Differences of such values are 0
// or at least 2^-59, so the products of two stay normal floats, and none overflows.
bool IsTame(float value) {
  const float magnitude = std::fabs(value);
  return value == 0.0f || (magnitude >= 0x1p-36f && magnitude <= 0x1p32f);
}

float Fold(float value) {
  if (!std::isfinite(value)) {
    return 1.0f;
  }
  if (value == 0.0f || (std::fabs(value) >= 0x1p-30f && std::fabs(value) < 0x1p30f)) {
    return value;
  }
  int exponent = 0;
  const float mantissa = std::frexp(value, &exponent);  // |mantissa| in [0.5, 1)
  return std::ldexp(mantissa, (exponent % 60 + 60) % 60 - 29);
}

struct Decoder {
  float Value() {
    const float value = in.Float();
    return (tame ? Fold(value) : value) * scale;
  }

  // A maxFraction: not scaled with the scene.
  float Fraction() {
    const float value = in.Float();
    return tame ? Fold(value) : value;
  }

  Vec2 Point() {
    const float x = Value();
    const float y = Value();
    return {x, y};
  }

  Aabb Box() {
    const Vec2 corner = Point();
    Aabb box;
    if (in.Byte() & 1) {
      box = {corner, Point()};  // any two corners, possibly inverted
    } else {
      const Vec2 size = Point();
      box = {corner, corner + Vec2{std::fabs(size.x), std::fabs(size.y)}};
    }
    const uint8_t reach = in.Byte();
    if (reach < 64) {
      if (reach & 1) {
        box.lower.x = -kInfinity;
      }
      if (reach & 2) {
        box.lower.y = -kInfinity;
      }
      if (reach & 4) {
        box.upper.x = kInfinity;
      }
      if (reach & 8) {
        box.upper.y = kInfinity;
      }
    } else if (reach < 80) {
      float* bounds[] = {&box.lower.x, &box.lower.y, &box.upper.x, &box.upper.y};
      *bounds[reach & 3] = kNaN;
    }
    return box;
  }

  RayInput Ray() {
    const Vec2 from = Point();
    const Vec2 to = Point();
    RayInput ray{from, to, Fraction()};
    switch (in.Byte() % 8) {
      case 1:
        ray.to.x = ray.from.x;
        break;
      case 2:
        ray.to.y = ray.from.y;
        break;
      case 3:
        ray.from.y = kNaN;
        break;
      case 4:
        ray.maxFraction = kNaN;
        break;
      case 5:
        ray.to.x = kInfinity;  // infinite length: checked only for sound reports
        break;
      case 6:
        ray.to.y = ray.from.y;
        ray.maxFraction = kInfinity;  // endless along an axis
        break;
      case 7:
        ray.maxFraction = kInfinity;
        break;
      default:
        break;
    }
    return ray;
  }

  FuzzInput& in;
  bool tame;
  float scale;  // a power of two
};

bool HasNaN(const Aabb& box) {
  return std::isnan(box.lower.x) || std::isnan(box.lower.y) || std::isnan(box.upper.x) ||
         std::isnan(box.upper.y);
}

// The box the tree keeps for a caller's box: a box with NaN is kept as the empty box.
Aabb Stored(const Aabb& box) {
  return HasNaN(box) ? Aabb{{kInfinity, kInfinity}, {-kInfinity, -kInfinity}} : box;
}

// Inclusive overlap, NaN-free boxes only.
bool Overlap(const Aabb& a, const Aabb& b) {
  return !(a.upper.x < b.lower.x || b.upper.x < a.lower.x || a.upper.y < b.lower.y ||
           b.upper.y < a.lower.y);
}

// Whether the segment p + t*d, 0 <= t <= tMax, meets `box` grown by `grow` on every side (a
// negative value shrinks it), by clipping the segment to each slab in double precision. For a
// finite segment an infinite bound gives an infinite slab parameter, never inf - inf.
bool SegmentMeetsBox(const RayInput& ray, const Aabb& box, double grow) {
  const double p[2] = {ray.from.x, ray.from.y};
  const double d[2] = {double(ray.to.x) - ray.from.x, double(ray.to.y) - ray.from.y};
  const double lower[2] = {box.lower.x - grow, box.lower.y - grow};
  const double upper[2] = {box.upper.x + grow, box.upper.y + grow};
  double enter = 0.0;
  double exit = ray.maxFraction;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(lower[axis] <= upper[axis])) {
      return false;
    }
    if (d[axis] == 0.0) {
      if (p[axis] < lower[axis] || p[axis] > upper[axis]) {
        return false;
      }
      continue;
    }
    const double t1 = (lower[axis] - p[axis]) / d[axis];
    const double t2 = (upper[axis] - p[axis]) / d[axis];
    enter = std::max(enter, std::min(t1, t2));
    exit = std::min(exit, std::max(t1, t2));
  }
  return enter <= exit;
}

// Largest finite magnitude among the bounds of `box`.
double Reach(const Aabb& box) {
  double reach = 0.0;
  for (const float value : {box.lower.x, box.lower.y, box.upper.x, box.upper.y}) {
    if (std::isfinite(value)) {
      reach = std::max(reach, double(std::fabs(value)));
    }
  }
  return reach;
}

// Where the tree's ray cast ends its segment (a component along which the ray does not move
// keeps from's value), in float as the tree forms it, NaN where the end is undefined.
Vec2 SegmentEnd(const RayInput& ray) {
  const Vec2 d = ray.to - ray.from;
  return {d.x == 0.0f ? ray.from.x : ray.from.x + ray.maxFraction * d.x,
          d.y == 0.0f ? ray.from.y : ray.from.y + ray.maxFraction * d.y};
}

// The rounding allowance of the tree's ray cast for `box` at any magnitude: 2^-21 of the sum of
// the largest magnitudes of from, of the box's finite bounds and, for a finite maxFraction, of the
// end and of the segment's extent (all in double), plus 2^-140 for products below the normal
// floats. The ray cast rounds the corner offsets and to - from to within 2^-23 of the offsets,
// and the end to within 2^-24 of the end plus 2^-23 of the extent.
double Allowance(const RayInput& ray, const Aabb& box) {
  const double from = std::max(std::fabs(double(ray.from.x)), std::fabs(double(ray.from.y)));
  double sum = from + Reach(box);
  if (std::isfinite(ray.maxFraction)) {
    const double dx = double(ray.to.x) - ray.from.x;
    const double dy = double(ray.to.y) - ray.from.y;
    const double extent = double(ray.maxFraction) * std::max(std::fabs(dx), std::fabs(dy));
    const double endX = ray.from.x + double(ray.maxFraction) * dx;
    const double endY = ray.from.y + double(ray.maxFraction) * dy;
    sum += extent + std::max(std::fabs(endX), std::fabs(endY));
  }
  return std::ldexp(sum, -21) + std::ldexp(1.0, -140);
}

bool Contains(const Aabb& box, Vec2 point) {
  return box.lower.x <= point.x && point.x <= box.upper.x && box.lower.y <= point.y &&
         point.y <= box.upper.y;
}

struct Model {
  // Checks a query of `box`, run in full and once stopped after `stopAfter` reports.
  void CheckQuery(const Aabb& box, int32_t stopAfter) const {
    std::vector<int32_t> reported;
    finder.tree.Query(box, [&](int32_t id) {
      reported.push_back(id);
      return true;
    });
    std::vector<int32_t> expected;
    if (!HasNaN(box)) {
      for (const int32_t id : live) {
        if (Overlap(stored[size_t(id)], box)) {
          expected.push_back(id);
        }
      }
    }
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    Check(reported == expected);

    int32_t calls = 0;
    finder.tree.Query(box, [&](int32_t) { return ++calls < stopAfter; });
    Check(calls == std::min(stopAfter, int32_t(expected.size())));
  }

  // Checks a ray cast whose callback answers from `in`: every report is a live proxy whose box
  // the current segment crosses, seen once; the callback sees the caller's ray with the current
  // maxFraction; and unless the walk was ended, every proxy whose box the final segment crosses
  // was reported. With `clip` false the callback always goes on unchanged, and the reports must
  // be exactly the proxies whose boxes the segment crosses.
  void CheckRayCast(const RayInput& ray, FuzzInput& in, bool clip) const {
    const bool nanRay = std::isnan(ray.from.x) || std::isnan(ray.from.y) || std::isnan(ray.to.x) ||
                        std::isnan(ray.to.y) || std::isnan(ray.maxFraction);
    // Exact answers are owed within `tolerance` of a box's boundary only where the arithmetic
    // stays in the tame range; the reach bounds the rounding of every node's test.
    bool comparable = IsTame(ray.from.x) && IsTame(ray.from.y) && IsTame(ray.to.x) &&
                      IsTame(ray.to.y) && IsTame(ray.maxFraction) && ray.maxFraction >= 0.0f;
    double reach = std::max({std::fabs(double(ray.from.x)), std::fabs(double(ray.from.y)),
                             std::fabs(double(ray.to.x)), std::fabs(double(ray.to.y))});
    reach += double(ray.maxFraction) * 2.0 * reach;
    for (const int32_t id : live) {
      const Aabb& box = stored[size_t(id)];
      for (const float value : {box.lower.x, box.lower.y, box.upper.x, box.upper.y}) {
        comparable = comparable && (!std::isfinite(value) || IsTame(value));
      }
      reach = std::max(reach, 2.0 * Reach(box));
    }
    const double tolerance = 0x1p-16 * reach;

    // The checks that hold at any magnitude: a ray with finite from and to, maxFraction >= 0 and
    // a defined end. Reports are held to the segment only where its line is usable (to - from
    // finite in float).
    const Vec2 end = SegmentEnd(ray);
    const bool sound = !nanRay && std::isfinite(ray.from.x) && std::isfinite(ray.from.y) &&
                       std::isfinite(ray.to.x) && std::isfinite(ray.to.y) &&
                       ray.maxFraction >= 0.0f && !std::isnan(end.x) && !std::isnan(end.y);
    const Vec2 delta = ray.to - ray.from;
    const bool usableLine = sound && std::isfinite(delta.x) && std::isfinite(delta.y);
    std::vector<int32_t> reported;
    float current = ray.maxFraction;
    bool ended = false;
    finder.tree.RayCast(ray, [&](const RayInput& input, int32_t id) {
      Check(!nanRay && !ended);
      Check(std::find(live.begin(), live.end(), id) != live.end());
      Check(input.from.x == ray.from.x && input.from.y == ray.from.y && input.to.x == ray.to.x &&
            input.to.y == ray.to.y && input.maxFraction == current);
      const Aabb& box = stored[size_t(id)];
      // A box with lower above upper holds no point; it may be reported or not.
      const bool inverted = box.lower.x > box.upper.x || box.lower.y > box.upper.y;
      Check(!comparable || inverted || SegmentMeetsBox(input, box, tolerance));
      const bool finiteBox = std::isfinite(box.lower.x) && std::isfinite(box.lower.y) &&
                             std::isfinite(box.upper.x) && std::isfinite(box.upper.y);
      // Where the end overflows, the segment reaches infinity in floats, and boxes with an
      // infinite bound beyond its true end may be reported.
      const Vec2 inputEnd = SegmentEnd(input);
      const bool endlessInFloats = !std::isfinite(inputEnd.x) || !std::isfinite(inputEnd.y);
      if (usableLine && !inverted && (finiteBox || !endlessInFloats) &&
          !SegmentMeetsBox(input, box, Allowance(input, box))) {
        planar::fuzz::Trap();
      }
      reported.push_back(id);
      const float answer = clip && !(in.Byte() & 1) ? in.Float() : input.maxFraction;
      if (!(answer > 0.0f)) {
        ended = true;
      } else if (answer < current) {
        current = answer;
      }
      return answer;
    });
    std::sort(reported.begin(), reported.end());
    Check(std::adjacent_find(reported.begin(), reported.end()) == reported.end());
    if (sound && !ended) {
      const RayInput last{ray.from, ray.to, current};
      for (const int32_t id : live) {
        const Aabb& box = stored[size_t(id)];
        const bool finiteBox = std::isfinite(box.lower.x) && std::isfinite(box.lower.y) &&
                               std::isfinite(box.upper.x) && std::isfinite(box.upper.y);
        // Where an endless segment meets an endless box, the meeting may lie beyond any bound
        // of the box, and the rounding of to - from with it: only exact sides are owed there.
        const bool owed = (finiteBox && Contains(box, ray.from)) ||
                          ((finiteBox || std::isfinite(last.maxFraction)) &&
                           SegmentMeetsBox(last, box, -Allowance(last, box)));
        if (owed && !std::binary_search(reported.begin(), reported.end(), id)) {
          planar::fuzz::Trap();
        }
      }
    }
    if (!comparable || ended) {
      return;
    }
    const RayInput last{ray.from, ray.to, current};
    for (const int32_t id : live) {
      if (SegmentMeetsBox(last, stored[size_t(id)], -tolerance)) {
        Check(std::binary_search(reported.begin(), reported.end(), id));
      }
    }
  }

  planar::PairFinder finder;
  std::vector<int32_t> live;
  std::vector<Aabb> stored;  // by proxy id: the box the tree keeps
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  Decoder decode{in, (mode & 1) != 0, 1.0f};
  if (mode & 8) {
    decode.scale = std::ldexp(1.0f, in.Int(-149, 127));
  }
  constexpr int kMaxOperations = 512;
  Model model;
  planar::PairFinder& finder = model.finder;
  std::vector<int32_t>& live = model.live;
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
        const Aabb box = decode.Box();
        const int32_t id = finder.CreateProxy(box, &tags[tag]);
        if (static_cast<size_t>(id) >= tagOf.size()) {
          tagOf.resize(static_cast<size_t>(id) + 1, -1);
          model.stored.resize(static_cast<size_t>(id) + 1);
        }
        tagOf[static_cast<size_t>(id)] = tag;
        model.stored[static_cast<size_t>(id)] = Stored(box);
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
          const Aabb box = decode.Box();
          Aabb& kept = model.stored[static_cast<size_t>(live[pick])];
          // The tree keeps its box while that box contains the new one (never with NaN).
          const bool contained = kept.lower.x <= box.lower.x && kept.lower.y <= box.lower.y &&
                                 box.upper.x <= kept.upper.x && box.upper.y <= kept.upper.y;
          if (!contained) {
            kept = Stored(box);
          }
          finder.MoveProxy(live[pick], box);
        }
        break;
      case 4: {
        const Aabb box = decode.Box();
        model.CheckQuery(box, in.Int(1, 8));
        const RayInput ray = decode.Ray();
        model.CheckRayCast(ray, in, false);
        model.CheckRayCast(ray, in, true);
        break;
      }
      default: {
        std::set<std::pair<const void*, const void*>> reported;
        finder.UpdatePairs([&](void* first, void* second) {
          const auto tagA = static_cast<const char*>(first) - tags.data();
          const auto tagB = static_cast<const char*>(second) - tags.data();
          const bool fresh =
              reported.insert({first, second}).second && reported.count({second, first}) == 0;
          Check(first != second && alive[static_cast<size_t>(tagA)] &&
                alive[static_cast<size_t>(tagB)] && fresh);
        });
        break;
      }
    }
    Check(finder.tree.Validate() == 0);
  }
  return 0;
}
