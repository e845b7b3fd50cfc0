// Builds one shape of any kind from arbitrary bytes, through every set-up routine, at a scale
// anywhere in the float range, and asks it every virtual operation of Shape, including Clone into
// a small block allocator. Checks the ray cast's contract on every child: a hit has a finite
// fraction in [0, maxFraction] and a finite nonzero normal, of unit length or (from a piece or
// radius that short) shorter than kEpsilon, and a miss leaves the RayHit untouched.
// A hit is cast again with maxFraction at its fraction and one step below, where a bound checked
// in scaled form and divided afterwards could round past maxFraction.
// Thin pieces (a thin segment, a thin polyline's children, a thin two-vertex polygon), where every
// value they read is tame, are held to the double-precision crossing of the same float inputs
// within the bound derived in tests/support/thin_crossing.h: a hit lies within it, faces the ray's
// start when the start clearly lies off the piece's line, and never crosses the line clearly
// beyond an end; a crossing clear of both ends, of the ray's ends and of maxFraction by more than
// the bounds is never missed. A thin two-vertex polygon answers every ray exactly as a thin
// SegmentShape over its vertices, and contains only points on that segment, up to rounding.
// Every disc of the shape's round parts (the circle; the end caps of the capsule and of each
// rounded piece) is entered as the casts enter it, and where the inputs are tame the entry is held
// to the double-precision entry of the same float inputs (see CheckDiscEntry).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_input.h"
#include "fuzz/shape_builder.h"
#include "fuzz/trap.h"
#include "planar/collision/shapes/internal/disc_entry.h"
#include "planar/common/settings.h"
#include "planar/platform/small_block_allocator.h"
#include "tests/support/thin_crossing.h"

namespace {

// How far from 1 the length of a hit's normal may lie. Normalising (a square root, a reciprocal
// and a product), a division by the larger coordinate first where the squares would overflow, and
// the turn by the placement's rotation (whose own length is one to within a unit of rounding) add
// up to about 9 units of 2^-24, 5e-7. A normal that was never normalised is off by far more: NaN,
// or the length of its piece. The same bound covers a short normal's length after the turn.
constexpr double kUnitNormalTolerance = 1e-6;

// Values no ray cast writes: the output is pre-filled with them and compared bit for bit after a
// miss.
constexpr planar::RayHit kSentinelHit = {{-7.0f, -9.0f}, -11.0f};

bool WithinContract(const planar::RayHit& hit, float maxFraction) {
  const double length =
      std::hypot(static_cast<double>(hit.normal.x), static_cast<double>(hit.normal.y));
  // Written so that a NaN fraction or normal fails.
  const bool unit = std::fabs(length - 1.0) <= kUnitNormalTolerance;
  const bool shorterThanEpsilon =
      length > 0.0 && length < static_cast<double>(planar::kEpsilon) * (1.0 + kUnitNormalTolerance);
  return std::isfinite(hit.fraction) && hit.fraction >= 0.0f && hit.fraction <= maxFraction &&
         (unit || shorterThanEpsilon);
}

// Casts `ray` against `child` and traps when the answer breaks the contract; true on a hit, which
// is then in `hit`.
bool CheckedRayCast(const planar::Shape& shape, const planar::RayInput& ray,
                    const planar::Transform& placement, int32_t child, planar::RayHit* hit) {
  *hit = kSentinelHit;
  const bool hits = shape.RayCast(hit, ray, placement, child);
  const bool kept = hits ? WithinContract(*hit, ray.maxFraction)
                         : std::memcmp(hit, &kSentinelHit, sizeof(kSentinelHit)) == 0;
  if (!kept) {
    planar::fuzz::Trap();
  }
  return hits;
}

// Enters the disc of `radius` around the world point `centre` as the circle and the end caps do,
// and where the inputs are tame traps unless a hit is reported within the bound of disc_entry.h of
// the entry computed in double precision from the same floats. With u = 2^-24, s = from - centre
// and L the exact distance from `from` to the entry, the hit point lies within
// u * (12 |s| + 7 radius + 6 L) of the entry along the ray. Tame: every value finite, the largest
// coordinate magnitude M (of from, to, centre and the radius) at most 2^30 (so that no product of
// four coordinates overflows) and at most 2^14 times the radius, the start at least 1.01 radius
// from the centre and heading toward it, the ray's line passing the centre within half the radius,
// and rr at least twice kEpsilon.
void CheckDiscEntry(planar::Vec2 centre, float radius, const planar::RayInput& ray) {
  const double fromX = ray.from.x;
  const double fromY = ray.from.y;
  const double sx = fromX - centre.x;
  const double sy = fromY - centre.y;
  const double dx = static_cast<double>(ray.to.x) - fromX;
  const double dy = static_cast<double>(ray.to.y) - fromY;
  const double r = radius;
  const double largest = std::fmax(std::fmax(std::fmax(std::fabs(fromX), std::fabs(fromY)),
                                             std::fmax(std::fabs(static_cast<double>(ray.to.x)),
                                                       std::fabs(static_cast<double>(ray.to.y)))),
                                   std::fmax(std::fmax(std::fabs(static_cast<double>(centre.x)),
                                                       std::fabs(static_cast<double>(centre.y))),
                                             r));
  const double rr = dx * dx + dy * dy;
  const double along = sx * dx + sy * dy;
  const double startDistance = std::hypot(sx, sy);
  // Written so that NaN and infinity are not tame.
  if (!(largest <= 0x1p30 && r > 0.0 && largest <= 0x1p14 * r &&
        rr >= 2.0 * static_cast<double>(planar::kEpsilon) && startDistance >= 1.01 * r &&
        along < 0.0)) {
    return;
  }
  const double closest = -along / rr;
  const double passing = std::hypot(sx + closest * dx, sy + closest * dy);
  if (!(passing <= 0.5 * r)) {
    return;
  }
  const double length = std::sqrt(rr);
  const double entry = closest * length - std::sqrt((r - passing) * (r + passing));

  const planar::Vec2 d = ray.to - ray.from;
  const float rrFloat = d.x * d.x + d.y * d.y;
  const planar::internal::DiscApproach approach =
      planar::internal::ApproachDisc(centre, ray.from, d, radius * radius);
  float scaledEntry;
  float fraction;
  const double u = 0x1p-24;
  if (!planar::internal::EnterDisc(approach, d, rrFloat, radius * radius, INFINITY, FLT_MAX,
                                   &scaledEntry, &fraction) ||
      !(std::fabs(fraction * length - entry) <=
        u * (12.0 * startDistance + 7.0 * r + 6.0 * entry))) {
    planar::fuzz::Trap();
  }
}

// Every disc of the round parts of the built shape, placed by `placement`.
void CheckDiscEntries(const planar::fuzz::AnyShape& any, const planar::Transform& placement,
                      const planar::RayInput& ray) {
  const planar::Shape& shape = *any.active;
  const float rounding = shape.radius - planar::shapeSkin;
  switch (shape.type) {
    case planar::ShapeType::Circle:
      CheckDiscEntry(placement.Apply(any.circle.center), shape.radius, ray);
      break;
    case planar::ShapeType::Capsule:
      CheckDiscEntry(placement.Apply(any.capsule.start), shape.radius, ray);
      CheckDiscEntry(placement.Apply(any.capsule.end), shape.radius, ray);
      break;
    case planar::ShapeType::Segment:
      if (shape.radius > planar::shapeSkin) {
        CheckDiscEntry(placement.Apply(any.segment.start), rounding, ray);
        CheckDiscEntry(placement.Apply(any.segment.end), rounding, ray);
      }
      break;
    case planar::ShapeType::Polyline:
      if (shape.radius > planar::shapeSkin) {
        for (int32_t i = 0; i < any.polyline.count; ++i) {
          CheckDiscEntry(placement.Apply(any.polyline.vertices[i]), rounding, ray);
        }
      }
      break;
    case planar::ShapeType::Polygon:
      if (shape.radius > planar::shapeSkin) {
        for (int32_t i = 0; i < any.polygon.count; ++i) {
          CheckDiscEntry(placement.Apply(any.polygon.vertices[i]), rounding, ray);
        }
      }
      break;
  }
}

// Multiplies every length of the built shape (points, radius, centre) by `scale`; the polygon's
// unit normals keep their direction and stay as they are.
void ScaleShape(planar::fuzz::AnyShape* any, float scale) {
  switch (any->active->type) {
    case planar::ShapeType::Circle:
      any->circle.center = scale * any->circle.center;
      any->circle.radius *= scale;
      break;
    case planar::ShapeType::Segment:
      any->segment.start = scale * any->segment.start;
      any->segment.end = scale * any->segment.end;
      any->segment.radius *= scale;
      break;
    case planar::ShapeType::Capsule:
      any->capsule.start = scale * any->capsule.start;
      any->capsule.end = scale * any->capsule.end;
      any->capsule.radius *= scale;
      break;
    case planar::ShapeType::Polyline:
      for (int32_t i = 0; i < any->polyline.count; ++i) {
        any->polyline.vertices[i] = scale * any->polyline.vertices[i];
      }
      any->polyline.prevVertex = scale * any->polyline.prevVertex;
      any->polyline.nextVertex = scale * any->polyline.nextVertex;
      any->polyline.radius *= scale;
      break;
    case planar::ShapeType::Polygon:
      for (int32_t i = 0; i < any->polygon.count; ++i) {
        any->polygon.vertices[i] = scale * any->polygon.vertices[i];
      }
      any->polygon.centroid = scale * any->polygon.centroid;
      any->polygon.radius *= scale;
      break;
  }
}

// The bounds of thin_crossing.h are first order in the unit roundoff; this factor covers the
// higher-order terms with room to spare.
constexpr double kFirstOrderSlack = 1.0001;

// Holds the thin cast of `ray` against child `child` of `shape`, whose piece is a-b in its local
// frame, to the double-precision crossing, where the inputs are tame.
void CheckThinCrossing(const planar::Shape& shape, const planar::RayInput& ray,
                       const planar::Transform& placement, int32_t child, planar::Vec2 a,
                       planar::Vec2 b) {
  if (!planar::ThinInputsAreTame(ray, placement, a, b)) {
    return;
  }
  const planar::ThinCrossing exact = planar::ExactThinCrossing(ray, placement, a, b);
  const double tolerance = kFirstOrderSlack * exact.fractionTolerance;
  planar::RayHit hit;
  if (CheckedRayCast(shape, ray, placement, child, &hit)) {
    // Written so that a parallel ray (NaN crossing, infinite bound) passes.
    if (std::fabs(static_cast<double>(hit.fraction) - exact.fraction) > tolerance ||
        exact.endsOnOneSide) {
      planar::fuzz::Trap();
    }
    const planar::Vec2 facing = placement.rotation.Rotate(exact.localFromNormal);
    if (exact.fraction > tolerance && !(planar::Dot(hit.normal, facing) > 0.0f)) {
      planar::fuzz::Trap();
    }
    return;
  }
  const double reach = ray.maxFraction < 1.0f ? static_cast<double>(ray.maxFraction) : 1.0;
  if (exact.endsOnOppositeSides && exact.fraction > tolerance &&
      exact.fraction < reach - tolerance) {
    planar::fuzz::Trap();
  }
}

// The distance of `point` (world) from the segment a-b local to `placement`, in double precision,
// and the bound on what rounding lets the thin point test accept beyond it: the local point off by
// 4.5u |point - P|, each face value by 4u times the distance to its vertex (two rounded
// differences, products and a sum, and the unit normal's own rounding), each end test by 3u times
// the distance to its end; u = 2^-24.
bool OnThinSegmentUpToRounding(planar::Vec2 point, const planar::Transform& placement,
                               planar::Vec2 a, planar::Vec2 b) {
  const double u = std::ldexp(1.0, -24);
  const double px = static_cast<double>(point.x) - placement.position.x;
  const double py = static_cast<double>(point.y) - placement.position.y;
  const double c = placement.rotation.cosine;
  const double s = placement.rotation.sine;
  const double lx = c * px + s * py;
  const double ly = c * py - s * px;
  const double ex = static_cast<double>(b.x) - a.x;
  const double ey = static_cast<double>(b.y) - a.y;
  const double toA = std::hypot(lx - a.x, ly - a.y);
  const double toB = std::hypot(lx - b.x, ly - b.y);
  const double lengthSq = ex * ex + ey * ey;
  double t = lengthSq > 0.0 ? ((lx - a.x) * ex + (ly - a.y) * ey) / lengthSq : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  const double distance = std::hypot(a.x + t * ex - lx, a.y + t * ey - ly);
  const double bound = 8.0 * u * (toA + toB) + 4.5 * u * std::hypot(px, py);
  return distance <= kFirstOrderSlack * bound;
}

// The thin pieces of the built shape, each held to its double-precision crossing; a thin
// two-vertex polygon also to its segment, for the ray and for the point tests of `probes`.
void CheckThinPieces(const planar::fuzz::AnyShape& any, const planar::RayInput& ray,
                     const planar::Transform& placement,
                     std::initializer_list<planar::Vec2> probes) {
  const planar::Shape& shape = *any.active;
  if (!(shape.radius <= planar::shapeSkin)) {
    return;
  }
  switch (shape.type) {
    case planar::ShapeType::Segment:
      CheckThinCrossing(shape, ray, placement, 0, any.segment.start, any.segment.end);
      break;
    case planar::ShapeType::Polyline:
      for (int32_t child = 0; child < shape.ChildCount(); ++child) {
        CheckThinCrossing(shape, ray, placement, child, any.polyline.vertices[child],
                          any.polyline.vertices[child + 1]);
      }
      break;
    case planar::ShapeType::Polygon: {
      const planar::PolygonShape& polygon = any.polygon;
      if (polygon.count != 2) {
        break;
      }
      const planar::Vec2 a = polygon.vertices[0];
      const planar::Vec2 b = polygon.vertices[1];
      CheckThinCrossing(shape, ray, placement, 0, a, b);
      planar::SegmentShape segment;
      segment.radius = polygon.radius;
      segment.start = a;
      segment.end = b;
      planar::RayHit expected = kSentinelHit;
      planar::RayHit actual = kSentinelHit;
      if (segment.RayCast(&expected, ray, placement, 0) !=
              polygon.RayCast(&actual, ray, placement, 0) ||
          std::memcmp(&expected, &actual, sizeof(expected)) != 0) {
        planar::fuzz::Trap();
      }
      // The point test reads the stored normals: held to the segment only while they are those
      // set-up makes for these vertices. A set-up whose squared length overflowed left them zero,
      // and scaling such a polygon down brings its vertices into the tame range without them.
      planar::Vec2 normal = planar::RightPerpendicular(b - a);
      normal.Normalize();
      const bool normalsAsSetUp = std::memcmp(&polygon.normals[0], &normal, sizeof(normal)) == 0 &&
                                  polygon.normals[1].x == -normal.x &&
                                  polygon.normals[1].y == -normal.y;
      for (const planar::Vec2 probe : probes) {
        if (normalsAsSetUp && planar::ThinInputsAreTame({probe, probe, 1.0f}, placement, a, b) &&
            polygon.ContainsPoint(placement, probe) &&
            !OnThinSegmentUpToRounding(probe, placement, a, b)) {
          planar::fuzz::Trap();
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar::fuzz::FuzzInput in(data, size);
  const float savedSkin = planar::shapeSkin;
  if (in.Byte() & 1) {
    planar::shapeSkin = in.Float();
  }

  planar::fuzz::AnyShape any;
  any.Build(in);
  const planar::Shape& shape = *any.active;

  if (shape.type == planar::ShapeType::Polyline) {
    planar::SegmentShape child;
    for (int32_t i = 0; i < shape.ChildCount(); ++i) {
      any.polyline.GetChildSegment(&child, i);
    }
  }
  if (shape.type == planar::ShapeType::Polygon) {
    planar::PolygonShape copy;
    copy = any.polygon;
    static_cast<void>(planar::ComputePolygonCentroid(copy.vertices, copy.count));
  }

  // The whole scene, skin included, at one power-of-two scale.
  const float scale = in.Scale();
  if (scale != 1.0f) {
    ScaleShape(&any, scale);
    planar::shapeSkin *= scale;
  }
  planar::Transform placement = in.Placement();
  placement.position = scale * placement.position;
  const planar::Vec2 from = scale * in.Point();
  const planar::Vec2 to = scale * in.Point();
  const planar::RayInput ray{from, to, in.Float()};
  const bool includeMargin = (in.Byte() & 1) != 0;
  const planar::Vec2 probe = in.Point();

  static_cast<void>(shape.ContainsPoint(placement, probe));
  static_cast<void>(shape.BoundsMargin());
  planar::MassProperties mass{};
  shape.ComputeMassProperties(&mass, in.Float());

  CheckDiscEntries(any, placement, ray);
  for (int32_t child = 0; child < shape.ChildCount(); ++child) {
    planar::RayHit hit;
    if (CheckedRayCast(shape, ray, placement, child, &hit)) {
      for (const float maxFraction : {hit.fraction, std::nextafter(hit.fraction, -INFINITY)}) {
        planar::RayHit bounded;
        static_cast<void>(
            CheckedRayCast(shape, {from, to, maxFraction}, placement, child, &bounded));
      }
    }
    planar::Aabb box{};
    shape.ComputeBounds(&box, placement, child, includeMargin);
  }

  // A point on the line of a two-vertex polygon's piece, at a position along it from the input:
  // where the thin point test must tell the segment from its endless line.
  const float along = in.Float();
  planar::Vec2 onLine = probe;
  if (shape.type == planar::ShapeType::Polygon && any.polygon.count == 2) {
    const planar::Vec2 a = any.polygon.vertices[0];
    onLine = placement.Apply(a + along * (any.polygon.vertices[1] - a));
  }
  CheckThinPieces(any, ray, placement, {probe, onLine});

  planar::SmallBlockAllocator allocator;
  planar::Shape* copy = shape.Clone(&allocator);
  static_cast<void>(copy->ContainsPoint(placement, probe));
  copy->~Shape();  // storage goes back with the allocator

  planar::shapeSkin = savedSkin;
  return 0;
}
