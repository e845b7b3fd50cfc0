// Test support: sets the process-wide shapeSkin for a scope and restores the former value.
#pragma once

#include "planar/common/settings.h"

namespace planar {

class ScopedSkin {
 public:
  explicit ScopedSkin(float skin) : saved_(shapeSkin) { shapeSkin = skin; }
  ~ScopedSkin() { shapeSkin = saved_; }
  ScopedSkin(const ScopedSkin&) = delete;
  ScopedSkin& operator=(const ScopedSkin&) = delete;

 private:
  float saved_;
};

}  // namespace planar
