// PolygonShape::SetConvexHull: weld, gift-wrap walk, normals and centroid.
#include "planar/collision/shapes/polygon_shape.h"

namespace planar {

namespace {

// Copies points[0 .. pointCount) into `retained` in input order, dropping each point that lies
// strictly closer than the weld tolerance to a point already retained. Returns the number kept.
int32_t WeldPoints(Vec2* retained, const Vec2* points, int32_t pointCount) {
  int32_t retainedCount = 0;
  for (int32_t i = 0; i < pointCount; ++i) {
    const Vec2 p = points[i];
    bool welded = false;
    for (int32_t k = 0; k < retainedCount; ++k) {
      const float dx = p.x - retained[k].x;
      const float dy = p.y - retained[k].y;
      if (dx * dx + dy * dy < kWeldToleranceSq) {
        welded = true;
        break;
      }
    }
    if (!welded) {
      retained[retainedCount] = p;
      ++retainedCount;
    }
  }
  return retainedCount;
}

// Index of the point of largest x, of those the one of smallest y; exact ties keep the earlier.
int32_t StartPoint(const Vec2* points, int32_t pointCount) {
  int32_t start = 0;
  for (int32_t i = 1; i < pointCount; ++i) {
    if (points[i].x > points[start].x ||
        (points[i].x == points[start].x && points[i].y < points[start].y)) {
      start = i;
    }
  }
  return start;
}

// The next hull point after `current`: the point with every other point on its left or on the
// line from `current` through it, the farthest of those in one direction. The candidate starts at
// point 0 (point 1 when the walk stands on point 0) and is replaced by a later point j lying to
// its right, or in line with it and farther. The offset of the candidate is carried along rather
// than recomputed: the same subtraction gives the same value, and the selection stays free of
// data-dependent loads.
int32_t NextHullPoint(const Vec2* points, int32_t pointCount, int32_t current) {
  const Vec2 origin = points[current];
  int32_t candidate = current == 0 ? 1 : 0;
  Vec2 toCandidate = points[candidate] - origin;
  float candidateDistanceSq = toCandidate.LengthSquared();
  for (int32_t j = candidate + 1; j < pointCount; ++j) {
    const Vec2 toPoint = points[j] - origin;
    const float pointDistanceSq = toPoint.LengthSquared();
    const float turn = Cross(toCandidate, toPoint);
    // Both tests read the candidate held before either replacement.
    const bool replace = turn < 0.0f || (turn == 0.0f && pointDistanceSq > candidateDistanceSq);
    candidate = replace ? j : candidate;
    toCandidate = replace ? toPoint : toCandidate;
    candidateDistanceSq = replace ? pointDistanceSq : candidateDistanceSq;
  }
  return candidate;
}

}  // namespace

void PolygonShape::SetConvexHull(const Vec2* points, int32_t pointCount) {
  if (pointCount < 3) {
    SetBox(1.0f, 1.0f);
    return;
  }

  const int32_t inputCount = pointCount < kMaxPolygonVertices ? pointCount : kMaxPolygonVertices;
  Vec2 retained[kMaxPolygonVertices];
  const int32_t retainedCount = WeldPoints(retained, points, inputCount);
  if (retainedCount < 3) {
    SetBox(1.0f, 1.0f);
    return;
  }

  const int32_t start = StartPoint(retained, retainedCount);
  int32_t hull[kMaxPolygonVertices];
  int32_t hullCount = 0;
  int32_t current = start;
  do {
    // An exact walk over at most kMaxPolygonVertices points closes within that many steps, and
    // once it revisits a point other than the start it can never close. Rounding or NaN that
    // defeats the orientation tests leaves no hull to trust, so such input gets the same fixed
    // box as input with too few points.
    if (hullCount == kMaxPolygonVertices) {
      SetBox(1.0f, 1.0f);
      return;
    }
    hull[hullCount] = current;
    ++hullCount;
    current = NextHullPoint(retained, retainedCount, current);
  } while (current != start);

  count = hullCount;
  for (int32_t k = 0; k < hullCount; ++k) {
    vertices[k] = retained[hull[k]];
  }
  for (int32_t i = 0; i < hullCount; ++i) {
    const Vec2 edge = vertices[i + 1 < hullCount ? i + 1 : 0] - vertices[i];
    normals[i] = RightPerpendicular(edge);
    normals[i].Normalize();
  }
  centroid = ComputePolygonCentroid(vertices, hullCount);
}

}  // namespace planar
