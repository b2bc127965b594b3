// How long a test waits for a window, a file or a process before it fails; needs only the
// standard library.
#pragma once

#include <chrono>
#include <cstdlib>

namespace qvn::test {

// One deadline for every such wait, the one the display tests' scripts take (QVN_WAIT_SECONDS in
// tests/win32/wine_env.sh): it is there to catch a hang, so a loaded two-core machine meets it
// with minutes to spare.
inline std::chrono::seconds wait_deadline() {
  const char* set = std::getenv("QVN_WAIT_SECONDS");
  const long seconds = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 180);
}

}  // namespace qvn::test
