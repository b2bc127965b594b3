// Ends a test process whose call under test waits for good, so that no test can hang.
#pragma once

#include <unistd.h>

namespace qvn::test {

class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace qvn::test
