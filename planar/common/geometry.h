// Plain value types of the collision layer (vectors, rotations, transforms, boxes, motion sweeps)
// and the small functions defined on them. All quantities are single-precision floats; angles are
// in radians. The types own nothing and enforce no invariant.
#pragma once

#include <cfloat>
#include <cmath>

namespace planar {

// A length or metric below kEpsilon counts as zero (also compared with squared ray lengths in the
// circle and capsule end-cap ray casts). Machine epsilon: the smallest relative step of a float.
inline constexpr float kEpsilon = FLT_EPSILON;
// A squared length below kEpsilonSq counts as zero; the square of kEpsilon, so that the squared
// tests agree with the plain ones.
inline constexpr float kEpsilonSq = kEpsilon * kEpsilon;

// A point or a direction.
struct Vec2 {
  float x;
  float y;

  // x*x + y*y.
  [[nodiscard]] float LengthSquared() const { return x * x + y * y; }
  // Single-precision square root of LengthSquared().
  [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y); }
  // Scales the vector to unit length and returns its former length. A vector shorter than
  // kEpsilon is left unchanged and 0 is returned. An infinite or NaN length (squares past the
  // float range, or a NaN coordinate) is returned too; the vector is then zero or NaN.
  float Normalize() {
    const float length = std::sqrt(x * x + y * y);
    if (length < kEpsilon) {
      return 0.0f;
    }
    const float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    return length;
  }

  Vec2& operator+=(Vec2 v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vec2& operator-=(Vec2 v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
};

[[nodiscard]] inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
[[nodiscard]] inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
[[nodiscard]] inline Vec2 operator-(Vec2 v) {
  return {-v.x, -v.y};
}
[[nodiscard]] inline Vec2 operator*(float s, Vec2 v) {
  return {s * v.x, s * v.y};
}
[[nodiscard]] inline Vec2 operator*(Vec2 v, float s) {
  return {v.x * s, v.y * s};
}
[[nodiscard]] inline bool operator==(Vec2 a, Vec2 b) {
  return a.x == b.x && a.y == b.y;
}

// a.x*b.x + a.y*b.y.
[[nodiscard]] inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
// a.x*b.y - a.y*b.x: positive when b lies counter-clockwise of a.
[[nodiscard]] inline float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
// (y, -x): a clockwise quarter turn. Edge normals are made with it, so counter-clockwise polygons
// have outward normals.
[[nodiscard]] inline Vec2 RightPerpendicular(Vec2 v) {
  return {v.y, -v.x};
}
// (-y, x): a counter-clockwise quarter turn.
[[nodiscard]] inline Vec2 LeftPerpendicular(Vec2 v) {
  return {-v.y, v.x};
}

// The point of the segment a-b nearest to p. A segment whose squared length is below kEpsilonSq
// yields a exactly; otherwise the point is a + t*(b - a) with t clamped to [0, 1], so a point
// clamped to the far end is a + (b - a), which may differ from b in the last bit.
[[nodiscard]] Vec2 NearestPointOnSegment(Vec2 p, Vec2 a, Vec2 b);

// A rotation stored by the sine and cosine of its angle. Nothing renormalises it.
struct Rotation {
  float sine;
  float cosine;

  // sin(angle) then cos(angle), in single precision, from the C library: C libraries may round
  // them differently in the last bit, so a rotation from an angle is reproducible within one.
  [[nodiscard]] static Rotation FromAngle(float angle) {
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    return {sine, cosine};
  }
  // v turned by this rotation.
  [[nodiscard]] Vec2 Rotate(Vec2 v) const {
    return {cosine * v.x - sine * v.y, sine * v.x + cosine * v.y};
  }
  // v turned back by this rotation.
  [[nodiscard]] Vec2 RotateInverse(Vec2 v) const {
    return {cosine * v.x + sine * v.y, cosine * v.y - sine * v.x};
  }
};

// The placement of a local frame in the world: a local point is rotated, then moved by position.
struct Transform {
  Vec2 position;
  Rotation rotation;

  // A local point in the world.
  [[nodiscard]] Vec2 Apply(Vec2 p) const {
    return {rotation.cosine * p.x - rotation.sine * p.y + position.x,
            rotation.sine * p.x + rotation.cosine * p.y + position.y};
  }
  // A world point in the local frame.
  [[nodiscard]] Vec2 ApplyInverse(Vec2 p) const {
    const Vec2 d = p - position;
    return {rotation.cosine * d.x + rotation.sine * d.y,
            rotation.cosine * d.y - rotation.sine * d.x};
  }
};

// An axis-aligned box. Boxes the library builds have lower <= upper in each component.
struct Aabb {
  Vec2 lower;
  Vec2 upper;

  // Sets this box to the union of a and b. Where two compared values are equal or unordered (NaN)
  // the value from b is taken. This box may be a or b itself.
  void Enclose(const Aabb& a, const Aabb& b) {
    const float lowerX = a.lower.x < b.lower.x ? a.lower.x : b.lower.x;
    const float lowerY = a.lower.y < b.lower.y ? a.lower.y : b.lower.y;
    lower = {lowerX, lowerY};
    const float upperX = a.upper.x > b.upper.x ? a.upper.x : b.upper.x;
    const float upperY = a.upper.y > b.upper.y ? a.upper.y : b.upper.y;
    upper = {upperX, upperY};
  }
  // 2*(width + height).
  [[nodiscard]] float Perimeter() const {
    return 2.0f * ((upper.x - lower.x) + (upper.y - lower.y));
  }
};

// True when the boxes overlap; touching boxes overlap. A box holding NaN overlaps nothing.
[[nodiscard]] inline bool BoxesOverlap(const Aabb& a, const Aabb& b) {
  // Bitwise & on purpose: four comparisons and no branch, since tree walks cannot predict the
  // answer.
  return (a.lower.x <= b.upper.x) & (b.lower.x <= a.upper.x) & (a.lower.y <= b.upper.y) &
         (b.lower.y <= a.upper.y);
}

// True when `outer` contains `inner`, boundaries included. False when either holds NaN.
[[nodiscard]] inline bool BoxContains(const Aabb& outer, const Aabb& inner) {
  return outer.lower.x <= inner.lower.x && outer.lower.y <= inner.lower.y &&
         inner.upper.x <= outer.upper.x && inner.upper.y <= outer.upper.y;
}

// The motion of one body over one step.
struct MotionSweep {
  Vec2 localCenter;    // point in the body frame whose world position is interpolated
  Vec2 startCenter;    // world position of localCenter at fraction 0
  Vec2 endCenter;      // world position of localCenter at fraction 1
  float startAngle;    // body angle at fraction 0, radians
  float endAngle;      // body angle at fraction 1, radians
  float carriedValue;  // travels with the record; no operation of this library reads it

  // The body frame at fraction beta of the step. beta is not clamped (values outside [0, 1]
  // extrapolate) and the angle is interpolated as a plain number, without wrapping.
  void TransformAt(Transform* transform, float beta) const;
};

}  // namespace planar
