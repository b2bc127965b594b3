#include "check/gap_walk.h"

#include <cmath>

namespace qvn {
namespace {

// How many steps from `expected` lie below `serial`.
std::uint64_t steps_below(double expected, double serial) {
  auto n = static_cast<std::uint64_t>(std::ceil(serial - expected));
  if (n > 0 && expected + static_cast<double>(n - 1) >= serial) --n;
  if (expected + static_cast<double>(n) < serial) ++n;
  return n;
}

}  // namespace

GapWalk walk_gaps(const std::vector<double>& sorted_serials, Pacer& pacer) {
  GapWalk walk;
  if (sorted_serials.empty()) return walk;
  double expected = sorted_serials.front();
  bool stepped_inexactly = false;  // an earlier step of 1 could not be held exactly
  for (const double serial : sorted_serials) {
    pacer.tick();
    if (serial > expected) {
      if (stepped_inexactly || serial > kLargestExact || expected < -kLargestExact ||
          serial - expected > static_cast<double>(kMaxMissing)) {
        return GapWalk{GapWalk::Outcome::too_many, {}, 0};
      }
      const std::uint64_t n = steps_below(expected, serial);
      walk.missing_count += n;
      if (walk.missing_count > kMaxMissing) return GapWalk{GapWalk::Outcome::too_many, {}, 0};
      walk.gaps.push_back(Gap{expected, n});
      expected += static_cast<double>(n);
    }
    if (serial == expected) {
      const double next = expected + 1;
      stepped_inexactly = stepped_inexactly || next - expected != 1;
      expected = next;
    }
  }
  walk.outcome =
      walk.missing_count > 0 ? GapWalk::Outcome::missing : GapWalk::Outcome::none_missing;
  return walk;
}

}  // namespace qvn
