// Test support: holds the process-wide shapeSkin for a scope.
#pragma once

#include "planar/common/settings.h"

namespace planar {

// Restores shapeSkin, on destruction, to the value it had at construction. Constructed with a
// value, it also sets shapeSkin to that value for the scope. As a fixture member it keeps a test
// that changes the skin from leaking its value into the tests that run after it.
class ScopedSkin {
 public:
  ScopedSkin() : saved_(shapeSkin) {}
  explicit ScopedSkin(float skin) : ScopedSkin() { shapeSkin = skin; }
  ~ScopedSkin() { shapeSkin = saved_; }
  ScopedSkin(const ScopedSkin&) = delete;
  ScopedSkin& operator=(const ScopedSkin&) = delete;

 private:
  float saved_;
};

}  // namespace planar
