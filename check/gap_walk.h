// Walking a run's distinct numbers in ascending order for the missing ones, in exact whole
// steps: a run with fractions is walked as whole numbers of its smallest decimal unit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "check/run_check.h"

namespace qvn {

struct GapWalk {
  std::vector<NumberRange> gaps;  // at most one more than the numbers found in the run
  std::uint64_t missing_count = 0;
  std::vector<NumberRange> outside;
  std::uint64_t outside_count = 0;
};

// The numbers come scaled by 10^decimals (decimals 0 for whole numbers) and the walk steps by
// 10^decimals, one whole step, from `first`: every step up to `last` that no number equals is
// missing, numbers between two steps are passed over, and numbers below `first` or beyond
// `last` are outside.
class ScaledWalk {
 public:
  ScaledWalk(std::int64_t first, std::int64_t last, int decimals);
  void add(std::int64_t number) {
    // Most often the number is the one expected, well inside the run.
    if (number == expected_ && number <= fast_last_) {
      expected_ += step_;
      return;
    }
    add_any(number);
  }
  GapWalk finish();

 private:
  void add_any(std::int64_t number);
  void miss(std::int64_t first, std::uint64_t count);
  SerialNumber serial(std::int64_t scaled) const { return serial_of_decimal(scaled, decimals_); }
  std::int64_t first_;
  std::int64_t last_;
  std::int64_t step_;
  int decimals_;
  std::int64_t fast_last_;  // the last number a step can follow without passing the run's end
  std::int64_t expected_;
  bool past_end_ = false;  // expected_ would lie beyond the largest 64-bit integer
  GapWalk walk_;
};

// The expected run's ends among numbers from `smallest` to `largest`, all scaled by
// 10^decimals: an end given, else the number found there, or the other end given alone when
// every number lies beyond it. None when an end given does not fit a 64-bit integer so.
struct RunEnds {
  std::int64_t first;
  std::int64_t last;
};
std::optional<RunEnds> run_ends(const ExpectedRange& expected, std::int64_t smallest,
                                std::int64_t largest, int decimals);

// Adds `number` to ascending ranges, joining it to the last one when it follows on.
void add_to_ranges(std::vector<NumberRange>& ranges, SerialNumber number);

}  // namespace qvn
