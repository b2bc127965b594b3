#include "check/empty_numbers.h"

#include <algorithm>

#include "check/run_check.h"

namespace qvn {
namespace {

// Exact where the two have as many decimals, and a fraction beside whole numbers up to 2^53
// keeps its place in binary64 too.
bool less(const SerialNumber& a, const SerialNumber& b) {
  if (a.decimals == b.decimals) return a.scaled < b.scaled;
  return serial_value(a) < serial_value(b);
}

}  // namespace

void sort_ranges(std::vector<NumberRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const NumberRange& a, const NumberRange& b) { return less(a.first, b.first); });
}

std::vector<NumberRange> EmptyNumbers::empty_ranges() const {
  std::vector<SerialNumber> empty;
  for (const auto& [number, counts] : counts_) {
    if (counts.entries == counts.empty) empty.push_back(number);
  }
  std::sort(empty.begin(), empty.end(), less);
  std::vector<NumberRange> ranges;
  for (const SerialNumber& n : empty) {
    if (!ranges.empty() && serial_plus(ranges.back().first, ranges.back().count) == n) {
      ++ranges.back().count;
    } else {
      ranges.push_back(NumberRange{n, 1});
    }
  }
  return ranges;
}

}  // namespace qvn
