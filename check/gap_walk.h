// Walking sorted serial numbers for the missing ones: exactly over whole numbers, and in
// binary64, the way a run with fractions always has, when the run holds fractions.
#pragma once

#include <cstdint>
#include <vector>

#include "check/pacer.h"
#include "check/run_check.h"

namespace qvn {

struct GapWalk {
  // too_many: a gap that binary64 cannot step through.
  enum class Outcome { none_missing, missing, too_many } outcome = Outcome::none_missing;
  std::vector<NumberRange> gaps;
  std::uint64_t missing_count = 0;
  std::vector<NumberRange> outside;
  std::uint64_t outside_count = 0;
};

// Takes distinct whole numbers in ascending order; every whole number of the expected range
// that none equals is missing.
class WholeWalk {
 public:
  WholeWalk(const ExpectedRange& expected, std::int64_t smallest, std::int64_t largest);
  void add(std::int64_t number) {
    // Most often the number is the one expected, well inside the range.
    if (number == expected_ && number < high_) {
      ++expected_;
      return;
    }
    add_any(number);
  }
  GapWalk finish();

 private:
  void add_any(std::int64_t number);
  void miss(std::int64_t first, std::uint64_t count);
  std::int64_t low_;
  std::int64_t high_;
  std::int64_t expected_;
  bool past_end_ = false;  // expected_ would lie beyond the largest 64-bit integer
  GapWalk walk_;
};

// Steps by 1 from the smallest number (or the expected range's first): every step that no
// serial number equals, below the largest (or up to the range's last), is missing. Repeats and
// fractions between two steps are passed over. The range's ends must lie within ±2^53.
GapWalk walk_binary64(const std::vector<double>& sorted_serials, const ExpectedRange& expected,
                      Pacer& pacer);

// Adds `number` to ascending ranges, joining it to the last one when it follows on.
void add_to_ranges(std::vector<NumberRange>& ranges, SerialNumber number);

}  // namespace qvn
