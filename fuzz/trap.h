// The end of a fuzz run that found a broken contract: the process aborts, which libFuzzer reports
// as a crash and saves the input for, and which fails the replay test that runs the input. Plain
// standard C++, so that the replays compile with every compiler the test suite is built with.
#pragma once

#include <cstdlib>

namespace planar::fuzz {

[[noreturn]] inline void Trap() {
  std::abort();
}

}  // namespace planar::fuzz
