/*
 * Finds the missing and outside numbers of a run in one ascending pass. run_ends settles the run's
 * two ends; ScaledWalk then compares each number with the next one expected and records a gap when
 * it jumps ahead. finish adds the gap up to the last end and moves the result out, so it is called
 * once, after the last number.
 */
#include "check/gap_walk.h"

#include <algorithm>
#include <limits>

namespace qvn {
namespace {

std::uint64_t distance(std::int64_t from, std::int64_t to) {
  // Subtracting as unsigned keeps distances beyond the signed range exact; from must not exceed
  // to.
  return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

}  // namespace

std::optional<RunEnds> run_ends(const ExpectedRange& expected, std::int64_t smallest,
                                std::int64_t largest, int decimals) {
  const auto scaled = [&](std::optional<std::int64_t> end) {
    return end ? scaled_by(*end, decimals) : std::nullopt;
  };
  const std::optional<std::int64_t> first = scaled(expected.first);
  const std::optional<std::int64_t> last = scaled(expected.last);
  if (first.has_value() != expected.first.has_value() ||
      last.has_value() != expected.last.has_value()) {
    return std::nullopt;
  }
  RunEnds ends{smallest, largest};
  if (first) ends.first = *first;
  // With only a last of 3 given and numbers from 10 up, the run is 3 to 3 and those numbers fall
  // outside it.
  if (!first && last) ends.first = std::min(*last, smallest);
  if (last) ends.last = *last;
  if (!last && first) ends.last = std::max(*first, largest);
  return ends;
}

void add_to_ranges(std::vector<NumberRange>& ranges, SerialNumber number) {
  if (!ranges.empty()) {
    NumberRange& last = ranges.back();
    if (serial_plus(last.first, last.count) == number) {
      ++last.count;
      return;
    }
  }
  ranges.push_back(NumberRange{number, 1});
}

ScaledWalk::ScaledWalk(std::int64_t first, std::int64_t last, int decimals)
    : first_(first),
      last_(last),
      step_(decimal_unit(decimals)),
      decimals_(decimals),
      fast_last_(last < std::numeric_limits<std::int64_t>::min() + step_
                     ? std::numeric_limits<std::int64_t>::min()
                     : last - step_),
      expected_(first) {}

void ScaledWalk::miss(std::int64_t first, std::uint64_t count) {
  walk_.missing_count += count;
  walk_.gaps.push_back(NumberRange{serial(first), count});
}

void ScaledWalk::add_any(std::int64_t number) {
  if (number < first_ || number > last_) {
    add_to_ranges(walk_.outside, serial(number));
    ++walk_.outside_count;
    return;
  }
  const auto step = static_cast<std::uint64_t>(step_);
  // A number between two steps is passed over; the gap around it stays whole.
  if (past_end_ || distance(first_, number) % step != 0) return;
  // With step 10, 20 expected and 50 found, 30 / 10 gives three missing: 20, 30 and 40.
  if (number > expected_) miss(expected_, distance(expected_, number) / step);
  // Tested before the addition, since signed overflow is undefined.
  past_end_ = number > std::numeric_limits<std::int64_t>::max() - step_;
  if (!past_end_) expected_ = number + step_;
}

GapWalk ScaledWalk::finish() {
  // Up to the run's last, when no number found stands there (an end given, or the first given
  // beyond every number).
  if (!past_end_ && expected_ <= last_) {
    // The 1 counts the expected number itself: from 60 to 80 by 10, 20 / 10 + 1 gives 3.
    miss(expected_, distance(expected_, last_) / static_cast<std::uint64_t>(step_) + 1);
  }
  return std::move(walk_);
}

}  // namespace qvn
