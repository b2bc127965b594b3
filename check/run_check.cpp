#include "check/run_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ostream>

#include "check/gap_walk.h"
#include "check/serial_sort.h"

namespace qvn {
namespace {

using Outcome = RunCheck::Outcome;

// A bitmap over the numbers' span stands in for the sort while it is this small.
constexpr std::uint64_t kBitsPerNumber = 16;
constexpr std::uint64_t kBitsAnyway = std::uint64_t{1} << 20;

Outcome outcome_of(GapWalk::Outcome walk) {
  switch (walk) {
    case GapWalk::Outcome::none_missing:
      return Outcome::none_missing;
    case GapWalk::Outcome::missing:
      return Outcome::missing;
    case GapWalk::Outcome::too_many:
      break;
  }
  return Outcome::too_many;
}

void take_walk(RunCheck& check, GapWalk walk) {
  check.outcome = outcome_of(walk.outcome);
  check.gaps = std::move(walk.gaps);
  check.missing_count = walk.missing_count;
  check.outside = std::move(walk.outside);
  check.outside_count = walk.outside_count;
}

// Hands each distinct number to `distinct` in ascending order and each repeated one, once, to
// `repeated`, through a bitmap where the numbers lie close together.
template <class Distinct, class Repeated>
void for_each_distinct(const std::vector<std::int64_t>& wholes, std::int64_t smallest,
                       std::int64_t largest, Pacer& pacer, Distinct&& distinct,
                       Repeated&& repeated) {
  const std::uint64_t span =
      static_cast<std::uint64_t>(largest) - static_cast<std::uint64_t>(smallest);
  if (span < kBitsPerNumber * wholes.size() + kBitsAnyway) {
    std::vector<std::uint64_t> seen(span / 64 + 1);
    std::vector<std::uint64_t> twice(span / 64 + 1);
    for (const std::int64_t n : wholes) {
      const std::uint64_t bit =
          static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(smallest);
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      std::uint64_t& word = seen[bit / 64];
      if ((word & mask) != 0 && (twice[bit / 64] & mask) == 0) {
        twice[bit / 64] |= mask;
        repeated(n);
      }
      word |= mask;
    }
    for (std::size_t w = 0; w < seen.size(); ++w) {
      pacer.tick();
      for (std::uint64_t bits = seen[w]; bits != 0; bits &= bits - 1) {
        const auto bit =
            static_cast<std::uint64_t>(w) * 64 + static_cast<unsigned>(std::countr_zero(bits));
        distinct(static_cast<std::int64_t>(static_cast<std::uint64_t>(smallest) + bit));
      }
    }
    return;
  }
  std::vector<std::int64_t> sorted = wholes;
  sort_serials(sorted, pacer);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && sorted[i] == sorted[i - 1]) {
      if (i < 2 || sorted[i - 2] != sorted[i]) repeated(sorted[i]);
      continue;
    }
    distinct(sorted[i]);
  }
}

// Fills in the names of the entries carrying each repeated number, in listing order.
template <class T, class Number>
std::vector<Duplicate> duplicates_of(std::vector<T> repeated, const std::vector<T>& numbers,
                                     const NameStore& names, const std::vector<bool>& in_values,
                                     bool values, Number&& number_of) {
  std::sort(repeated.begin(), repeated.end());
  std::vector<Duplicate> out(repeated.size());
  for (std::size_t i = 0; i < repeated.size(); ++i) out[i].number = number_of(repeated[i]);
  if (repeated.empty()) return out;
  std::size_t next = 0;
  for (std::size_t entry = 0; entry < names.size(); ++entry) {
    if (in_values[entry] != values) continue;
    const T n = numbers[next++];
    const auto it = std::lower_bound(repeated.begin(), repeated.end(), n);
    if (it != repeated.end() && *it == n) {
      out[static_cast<std::size_t>(it - repeated.begin())].names.emplace_back(names[entry]);
    }
  }
  return out;
}

}  // namespace

void SerialRun::add(const Extracted& extracted, std::string_view name) {
  ++count_;
  if (extracted.kind == Extracted::Kind::too_large) {
    too_large_ = true;
    return;
  }
  const bool in_values = extracted.number.in_binary64;
  if (in_values) {
    values_.push_back(extracted.number.value);
  } else {
    wholes_.push_back(extracted.number.whole);
  }
  if (!keep_names_) return;
  names_.add(name);
  in_values_.push_back(in_values);
}

RunCheck SerialRun::finish(const ExpectedRange& expected, Pacer& pacer) {
  RunCheck check;
  check.serial_count = count_;
  if (count_ == 0) {
    check.outcome = Outcome::no_numbers;
  } else if (too_large_) {
    check.outcome = Outcome::too_large;
  } else if (values_.empty()) {
    finish_whole(check, expected, pacer);
  } else {
    finish_binary64(check, expected, pacer);
  }
  if (missing_bound_ && check.outcome == Outcome::missing &&
      check.missing_count > *missing_bound_) {
    check.outcome = Outcome::too_many;
    check.gaps = {};
  }
  *this = SerialRun(keep_names_, missing_bound_);
  return check;
}

void SerialRun::finish_whole(RunCheck& check, const ExpectedRange& expected, Pacer& pacer) {
  const auto [low, high] = std::minmax_element(wholes_.begin(), wholes_.end());
  check.smallest = serial_of(*low);
  check.largest = serial_of(*high);
  WholeWalk walk(expected, *low, *high);
  std::vector<std::int64_t> repeated;
  for_each_distinct(
      wholes_, *low, *high, pacer, [&](std::int64_t n) { walk.add(n); },
      [&](std::int64_t n) {
        if (keep_names_) repeated.push_back(n);
      });
  take_walk(check, walk.finish());
  if (!keep_names_) return;
  check.duplicates = duplicates_of(std::move(repeated), wholes_, names_, in_values_, false,
                                   [](std::int64_t n) { return serial_of(n); });
}

void SerialRun::finish_binary64(RunCheck& check, const ExpectedRange& expected, Pacer& pacer) {
  // Beside fractions the walk steps in binary64, which holds whole numbers only up to 2^53.
  auto beyond = [](std::int64_t n) {
    return n > kLargestExactInBinary64 || n < -kLargestExactInBinary64;
  };
  if (std::any_of(wholes_.begin(), wholes_.end(), beyond) ||
      (expected.first && beyond(*expected.first)) || (expected.last && beyond(*expected.last))) {
    check.outcome = Outcome::too_large;
    return;
  }
  std::vector<double> listed;
  listed.reserve(wholes_.size() + values_.size());
  std::size_t next_whole = 0;
  std::size_t next_value = 0;
  for (std::size_t entry = 0; entry < count_; ++entry) {
    const bool value = keep_names_ ? in_values_[entry] : next_whole == wholes_.size();
    listed.push_back(value ? values_[next_value++] : static_cast<double>(wholes_[next_whole++]));
  }
  std::vector<double> sorted = listed;
  sort_serials(sorted, pacer);
  check.smallest = serial_of_value(sorted.front());
  check.largest = serial_of_value(sorted.back());
  take_walk(check, walk_binary64(sorted, expected, pacer));
  if (!keep_names_) return;
  std::vector<double> repeated;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i])) {
      repeated.push_back(sorted[i]);
    }
  }
  const std::vector<bool> all_values(count_, true);
  check.duplicates = duplicates_of(std::move(repeated), listed, names_, all_values, true,
                                   [](double v) { return serial_of_value(v); });
}

void PrintTo(const NumberRange& range, std::ostream* os) {
  *os << plain_serial_text(range.first);
  if (range.count == 0) *os << " (none)";
  if (range.count > 1) *os << '-' << plain_serial_text(serial_plus(range.first, range.count - 1));
}

void PrintTo(const Duplicate& duplicate, std::ostream* os) {
  *os << plain_serial_text(duplicate.number) << ':';
  const char* separator = " ";
  for (const std::string& name : duplicate.names) {
    *os << separator << name;
    separator = ", ";
  }
}

}  // namespace qvn
