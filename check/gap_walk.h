// Finding the numbers missing between the smallest and the largest serial number.
#pragma once

#include <cstdint>
#include <vector>

#include "check/pacer.h"

namespace qvn {

// A run of missing numbers: first, first + 1, ..., first + count - 1.
struct Gap {
  double first = 0;
  std::uint64_t count = 0;
  friend bool operator==(const Gap&, const Gap&) = default;
};

// More missing numbers than this are not listed.
inline constexpr std::uint64_t kMaxMissing = 1'000'000;
// From here on binary64 cannot tell neighbouring whole numbers apart.
inline constexpr double kLargestExact = 9007199254740992.0;  // 2^53

struct GapWalk {
  // too_many: more than kMaxMissing missing, or a gap that reaches past ±2^53.
  enum class Outcome { none_missing, missing, too_many } outcome = Outcome::none_missing;
  std::vector<Gap> gaps;
  std::uint64_t missing_count = 0;
};

// Steps by 1 from the smallest number: every step that no serial number equals, below the
// largest, is missing. Repeats and fractions between two steps are passed over.
GapWalk walk_gaps(const std::vector<double>& sorted_serials, Pacer& pacer);

// Calls `visit` with every missing number in ascending order.
template <class Visit>
void for_each_missing(const std::vector<Gap>& gaps, Visit&& visit) {
  for (const Gap& gap : gaps) {
    for (std::uint64_t k = 0; k < gap.count; ++k) visit(gap.first + static_cast<double>(k));
  }
}

}  // namespace qvn
