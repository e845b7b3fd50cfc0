// Decodes fuzzer bytes into the values the targets feed the library. Floats come either as raw
// bit patterns (NaN, infinities, denormals, huge values) or from a small table of ordinary values,
// so that both degenerate and meaningful geometry is reached. Reading past the end yields zeroes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "planar/common/geometry.h"

namespace planar::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  [[nodiscard]] bool Empty() const { return offset_ >= size_; }

  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }

  int32_t Int(int32_t low, int32_t high) {
    const uint32_t span = static_cast<uint32_t>(high - low) + 1u;
    uint32_t raw = 0;
    for (int i = 0; i < 4; ++i) {
      raw = (raw << 8) | Byte();
    }
    return low + static_cast<int32_t>(raw % span);
  }

  float Float() {
    const uint8_t selector = Byte();
    if (selector < 64) {
      uint32_t bits = 0;
      for (int i = 0; i < 4; ++i) {
        bits = (bits << 8) | Byte();
      }
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      return value;
    }
    static constexpr float kOrdinary[] = {0.0f,  1.0f,  -1.0f, 0.5f,  2.0f, -2.0f, 0.01f, 3.0f,
                                          1e-7f, -0.5f, 10.0f, 0.25f, 1e6f, -1e6f, 4.0f,  0.1f};
    if (selector < 128) {
      return kOrdinary[selector % (sizeof(kOrdinary) / sizeof(kOrdinary[0]))];
    }
    // A value on a coarse grid in [-8, 8]: coincident and collinear points come up often.
    return static_cast<float>(static_cast<int32_t>(Byte()) - 128) / 16.0f;
  }

  Vec2 Point() {
    const float x = Float();
    const float y = Float();
    return {x, y};
  }

  // A power of two for a target to build its scene at: 1 for half of the selector bytes,
  // otherwise 2^k with k from -149 (the smallest denormal) to 127 (the largest power of two).
  // Ordinary and grid values times this scale keep their shape and reach the whole float range;
  // raw bit patterns alone rarely give a meaningful scene at its ends.
  float Scale() {
    if (Byte() < 128) {
      return 1.0f;
    }
    return std::ldexp(1.0f, Int(-149, 127));
  }

  Transform Placement() {
    const Vec2 position = Point();
    const float angle = Float();
    return {position, Rotation::FromAngle(angle)};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace planar::fuzz
