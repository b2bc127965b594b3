#include "check/gap_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {
namespace {

// How many steps from `expected` lie below `serial`.
std::uint64_t steps_below(double expected, double serial) {
  auto n = static_cast<std::uint64_t>(std::ceil(serial - expected));
  if (n > 0 && expected + static_cast<double>(n - 1) >= serial) --n;
  if (expected + static_cast<double>(n) < serial) ++n;
  return n;
}

std::uint64_t distance(std::int64_t from, std::int64_t to) {
  return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

GapWalk too_many() {
  return GapWalk{GapWalk::Outcome::too_many, {}, 0, {}, 0};
}

void finish_outcome(GapWalk& walk) {
  walk.outcome =
      walk.missing_count > 0 ? GapWalk::Outcome::missing : GapWalk::Outcome::none_missing;
}

// The expected run's first number: the end given, else the smallest number found, or the
// last end given alone when it lies below every number found.
template <class Number>
Number run_first(const ExpectedRange& expected, Number smallest) {
  if (expected.first) return static_cast<Number>(*expected.first);
  if (expected.last) return std::min(static_cast<Number>(*expected.last), smallest);
  return smallest;
}

// The run's last number: the end given, else the largest found, or the first end given alone
// when it lies beyond every number found.
template <class Number>
Number run_last(const ExpectedRange& expected, Number largest) {
  if (expected.last) return static_cast<Number>(*expected.last);
  if (expected.first) return std::max(static_cast<Number>(*expected.first), largest);
  return largest;
}

}  // namespace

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

WholeWalk::WholeWalk(const ExpectedRange& expected, std::int64_t smallest, std::int64_t largest)
    : low_(run_first(expected, smallest)), high_(run_last(expected, largest)), expected_(low_) {}

void WholeWalk::miss(std::int64_t first, std::uint64_t count) {
  walk_.missing_count += count;
  walk_.gaps.push_back(NumberRange{serial_of(first), count});
}

void WholeWalk::add_any(std::int64_t number) {
  if (number < low_ || number > high_) {
    add_to_ranges(walk_.outside, serial_of(number));
    ++walk_.outside_count;
    return;
  }
  if (number > expected_) miss(expected_, distance(expected_, number));
  past_end_ = number == std::numeric_limits<std::int64_t>::max();
  if (!past_end_) expected_ = number + 1;
}

GapWalk WholeWalk::finish() {
  // Up to the run's last, when no number found stands there (an end given, or the first given
  // beyond every number).
  if (!past_end_ && expected_ <= high_) {
    miss(expected_, distance(expected_, high_) + 1);
  }
  finish_outcome(walk_);
  return std::move(walk_);
}

GapWalk walk_binary64(const std::vector<double>& sorted_serials, const ExpectedRange& expected,
                      Pacer& pacer) {
  GapWalk walk;
  if (sorted_serials.empty()) return walk;
  const auto limit = static_cast<double>(kLargestExactInBinary64);
  const double low = run_first(expected, sorted_serials.front());
  const double high = run_last(expected, sorted_serials.back());
  double expected_next = low;
  bool stepped_inexactly = false;  // an earlier step of 1 could not be held exactly
  auto miss = [&](double serial) {
    if (stepped_inexactly || serial > limit || expected_next < -limit) return false;
    const std::uint64_t n = steps_below(expected_next, serial);
    walk.missing_count += n;
    walk.gaps.push_back(NumberRange{serial_of_value(expected_next), n});
    expected_next += static_cast<double>(n);
    return true;
  };
  for (const double serial : sorted_serials) {
    pacer.tick();
    if (serial < low || serial > high) {
      const SerialNumber number = serial_of_value(serial);
      if (walk.outside.empty() ||
          !(serial_plus(walk.outside.back().first, walk.outside.back().count - 1) == number)) {
        add_to_ranges(walk.outside, number);
        ++walk.outside_count;
      }
      continue;
    }
    if (serial > expected_next && !miss(serial)) return too_many();
    if (serial == expected_next) {
      const double next = expected_next + 1;
      stepped_inexactly = stepped_inexactly || next - expected_next != 1;
      expected_next = next;
    }
  }
  // Up to the run's last, that number included: as if one stood just above it.
  if ((expected.last || high > sorted_serials.back()) && expected_next <= high &&
      !miss(std::floor(high - expected_next) + 1 + expected_next)) {
    return too_many();
  }
  finish_outcome(walk);
  return walk;
}

}  // namespace qvn
