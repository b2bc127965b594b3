/*
 * Judges one run of numbers: which are missing, outside the expected range, repeated, or carried
 * only by empty entries. Numbers arrive through add or add_following; finish settles the empty
 * entries, scales the numbers where fractions are among them, and feeds them in ascending order to
 * a ScaledWalk whose result fills the RunCheck. Without names, whole numbers live in whole_set_
 * and go from there to the walk; with names, vectors in listing order are kept so that
 * duplicates_of can match numbers to names by position. finish leaves the run empty, ready to
 * collect again.
 */
#include "check/run_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <ostream>

#include "check/gap_walk.h"
#include "check/serial_sort.h"

namespace qvn {
namespace {

using Outcome = RunCheck::Outcome;

// A bitmap over the numbers' span stands in for the sort while it is this small.
constexpr std::uint64_t kBitsPerNumber = 16;
constexpr std::uint64_t kBitsAnyway = std::uint64_t{1} << 20;

void take_walk(RunCheck& check, GapWalk walk) {
  check.outcome = walk.missing_count > 0 ? Outcome::missing : Outcome::none_missing;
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
  // Subtracting as unsigned keeps the distance right where the signed difference would overflow:
  // from -2^63 to 2^63 - 1 it is 2^64 - 1. The ends must be the true minimum and maximum, as the
  // bit positions below rest on them.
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
      // The second sighting reports the number and marks it in twice, so a third stays silent.
      // Reports come in the order of these second sightings, not ascending.
      if ((word & mask) != 0 && (twice[bit / 64] & mask) == 0) {
        twice[bit / 64] |= mask;
        repeated(n);
      }
      word |= mask;
    }
    for (std::size_t w = 0; w < seen.size(); ++w) {
      pacer.tick();
      // Each round takes the lowest set bit, then bits & (bits - 1) clears it, so numbers come out
      // ascending: with smallest 10, word 1 and bit 3 give 10 + 67 = 77.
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
      // Only the second of equal neighbours reports: in 5, 5, 5 index 1 does, while index 2 finds
      // the same value two places back.
      if (i < 2 || sorted[i - 2] != sorted[i]) repeated(sorted[i]);
      continue;
    }
    distinct(sorted[i]);
  }
}

// Fills in the names of the entries carrying each repeated number, in listing order.
std::vector<Duplicate> duplicates_of(std::vector<std::int64_t> repeated,
                                     const std::vector<std::int64_t>& numbers,
                                     const EntryNames& names, int decimals) {
  // The bitmap path hands over repeats unsorted, while lower_bound below and the ascending result
  // need them in order.
  std::sort(repeated.begin(), repeated.end());
  std::vector<Duplicate> out(repeated.size());
  for (std::size_t i = 0; i < repeated.size(); ++i) {
    out[i].number = serial_of_decimal(repeated[i], decimals);
  }
  if (repeated.empty()) return out;
  EntryNames::Cursor cursor(names);
  // The cursor has to move one step per entry, by skip or by next, to stay level with
  // numbers[entry].
  for (std::size_t entry = 0; entry < names.size(); ++entry) {
    const auto it = std::lower_bound(repeated.begin(), repeated.end(), numbers[entry]);
    if (it == repeated.end() || *it != numbers[entry]) {
      cursor.skip();
      continue;
    }
    Duplicate& duplicate = out[static_cast<std::size_t>(it - repeated.begin())];
    duplicate.names.push_back(cursor.next(duplicate.number));
  }
  return out;
}

// A walk from the run's ends among numbers from `low` to `high`; none, and the run too_large,
// when an end given cannot be held so scaled.
std::optional<ScaledWalk> start_walk(RunCheck& check, const ExpectedRange& expected,
                                     std::int64_t low, std::int64_t high, int decimals) {
  const std::optional<RunEnds> ends = run_ends(expected, low, high, decimals);
  if (!ends) {
    check.outcome = Outcome::too_large;
    return std::nullopt;
  }
  check.smallest = serial_of_decimal(low, decimals);
  check.largest = serial_of_decimal(high, decimals);
  return ScaledWalk(ends->first, ends->last, decimals);
}

}  // namespace

// An entry too large to hold still counts towards serial_count, but nothing else of it is stored;
// finish then refuses the run whatever other numbers it holds.
void SerialRun::add(const Extracted& extracted, std::string_view name, bool empty) {
  ++count_;
  if (extracted.kind == Extracted::Kind::too_large) {
    too_large_ = true;
    return;
  }
  if (empty) {
    if (extracted.number.decimals == 0) {
      if (!empty_wholes_) empty_wholes_ = std::make_unique<WholeSet>();
      empty_wholes_->add(extracted.number.scaled);
    } else {
      if (!empty_fractions_) empty_fractions_ = std::make_unique<EmptyNumbers>();
      empty_fractions_->add_empty(extracted.number);
    }
    // Held apart where no names are kept, so that the run's numbers are the full entries'.
    if (!kept_) return;
  }
  // The name goes in for whole and fraction alike, so the names' order is the one by which
  // scaled_numbers interleaves wholes and fractions_ again.
  if (kept_) kept_->names.add(name, extracted);
  if (extracted.number.decimals > 0) {
    fractions_.push_back(extracted.number);
  } else if (kept_) {
    kept_->wholes.push_back(extracted.number.scaled);
    kept_->whole_is_empty.push_back(empty);
  } else {
    whole_set_.add(extracted.number.scaled);
  }
}

// The numbers go only to whole_set_, which a run keeping names does not walk.
void SerialRun::add_following(std::int64_t first, std::uint64_t count) {
  count_ += count;
  whole_set_.add_following(first, count);
}

RunCheck SerialRun::finish(const ExpectedRange& expected, Pacer& pacer) {
  RunCheck check;
  check.serial_count = count_;
  // Settling comes before the choice of path below, since it may add held-apart fractions to
  // fractions_, and a run with fractions must be scaled.
  if ((empty_wholes_ || empty_fractions_) && !too_large_) {
    check.empty = settle_empty(pacer);
    for (const NumberRange& range : check.empty) check.empty_count += range.count;
  }
  int decimals = 0;
  if (count_ == 0) {
    check.outcome = Outcome::no_numbers;
  } else if (!too_large_ && fractions_.empty() && !kept_) {
    walk_wholes(check, expected, pacer);
  } else if (!too_large_ && fractions_.empty()) {
    walk(check, expected, kept_->wholes, 0, pacer);
  } else if (const auto scaled = scaled_numbers(decimals, pacer)) {
    walk(check, expected, *scaled, decimals, pacer);
  } else {
    check.outcome = Outcome::too_large;
  }
  if (missing_bound_ && check.outcome == Outcome::missing &&
      check.missing_count > *missing_bound_) {
    check.outcome = Outcome::too_many;
    check.gaps = {};
  }
  *this = SerialRun(keep_names_, missing_bound_);
  return check;
}

std::vector<NumberRange> SerialRun::settle_empty(Pacer& pacer) {
  std::vector<NumberRange> ranges;
  if (empty_fractions_) {
    EmptyNumbers& empty = *empty_fractions_;
    // Where names are kept every entry is in the run; else the empty ones were held apart.
    for (const SerialNumber& f : fractions_) empty.count_entry(f);
    if (!kept_) empty.count_empty_entries();
    ranges = empty.empty_ranges();
    // Joining fractions_ waits until after the counting loop, which would otherwise count these
    // entries among the run's own.
    if (!kept_) empty.for_each_number([&](SerialNumber n) { fractions_.push_back(n); });
  }
  if (!empty_wholes_) return ranges;
  // With names kept, wholes holds the empty entries too, so the full ones are picked out by
  // whole_is_empty.
  WholeSet kept_full;
  if (kept_) {
    for (std::size_t i = 0; i < kept_->wholes.size(); ++i) {
      if (!kept_->whole_is_empty[i]) kept_full.add(kept_->wholes[i]);
    }
  }
  WholeSet& full = kept_ ? kept_full : whole_set_;
  full.settle(pacer);
  empty_wholes_->for_each(pacer, [&](std::int64_t n) {
    if (full.contains(n)) return;
    // first plus count is the number just after the range: after 4 and 5, count 2, a 6 extends it
    // to count 3. The decimals test keeps a whole number from joining a range of fractions made
    // above.
    if (!ranges.empty() && ranges.back().first.decimals == 0 &&
        serial_plus(ranges.back().first, ranges.back().count).scaled == n) {
      ++ranges.back().count;
    } else {
      ranges.push_back(NumberRange{serial_of(n), 1});
    }
  });
  // This must follow the comparison: without names, full is whole_set_ itself, and adding the
  // empty numbers sooner would make each look carried by a full entry.
  if (!kept_) empty_wholes_->for_each(pacer, [&](std::int64_t n) { whole_set_.add(n); });
  sort_ranges(ranges);
  return ranges;
}

// A whole 3 beside fractions held as 15 with one decimal and 125 with two gives decimals 2 and the
// numbers 300, 150 and 125, which compare exactly as integers.
std::optional<std::vector<std::int64_t>> SerialRun::scaled_numbers(int& decimals, Pacer& pacer) {
  decimals = 0;
  if (too_large_) return std::nullopt;
  for (const SerialNumber& f : fractions_) decimals = std::max(decimals, f.decimals);
  if (decimals > kMostDecimals) return std::nullopt;
  std::vector<std::int64_t> out;
  out.reserve(count_);
  bool fits = true;
  const auto scale = [&](std::int64_t n, int own_decimals) {
    const std::optional<std::int64_t> scaled = scaled_by(n, decimals - own_decimals);
    fits = fits && scaled.has_value();
    out.push_back(scaled.value_or(0));
  };
  if (kept_) {
    // In listing order, so that each number stands beside its name.
    std::size_t next_whole = 0;
    std::size_t next_fraction = 0;
    for (std::size_t entry = 0; entry < kept_->names.size(); ++entry) {
      if (kept_->names.carries_fraction(entry)) {
        scale(fractions_[next_fraction].scaled, fractions_[next_fraction].decimals);
        ++next_fraction;
      } else {
        scale(kept_->wholes[next_whole++], 0);
      }
    }
  } else {
    whole_set_.for_each(pacer, [&](std::int64_t n) { scale(n, 0); });
    for (const SerialNumber& f : fractions_) scale(f.scaled, f.decimals);
  }
  if (!fits) return std::nullopt;
  return out;
}

void SerialRun::walk(RunCheck& check, const ExpectedRange& expected,
                     const std::vector<std::int64_t>& numbers, int decimals, Pacer& pacer) {
  // numbers must not be empty: low and high are iterators, dereferenced at once.
  const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
  std::optional<ScaledWalk> walk = start_walk(check, expected, *low, *high, decimals);
  if (!walk) return;
  std::vector<std::int64_t> repeated;
  for_each_distinct(
      numbers, *low, *high, pacer, [&](std::int64_t n) { walk->add(n); },
      [&](std::int64_t n) {
        if (kept_) repeated.push_back(n);
      });
  take_walk(check, walk->finish());
  if (kept_) check.duplicates = duplicates_of(std::move(repeated), numbers, kept_->names, decimals);
}

void SerialRun::walk_wholes(RunCheck& check, const ExpectedRange& expected, Pacer& pacer) {
  std::optional<ScaledWalk> walk =
      start_walk(check, expected, whole_set_.smallest(), whole_set_.largest(), 0);
  if (!walk) return;
  whole_set_.for_each(pacer, [&](std::int64_t n) { walk->add(n); });
  take_walk(check, walk->finish());
}

// A run that found numbers, or a first above last, is left untouched. From 1 to 24 the span is 23,
// so 24 numbers are missing.
void miss_every_expected(RunCheck& run, std::int64_t first, std::int64_t last,
                         std::optional<std::uint64_t> bound) {
  if (run.outcome != Outcome::no_numbers || first > last) return;
  const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  run.gaps.clear();
  // For all 2^64 numbers, span + 1 would wrap to 0 and read as nothing missing.
  if (span == UINT64_MAX) {
    run.outcome = Outcome::too_large;
    return;
  }
  run.missing_count = span + 1;
  if (bound && run.missing_count > *bound) {
    run.outcome = Outcome::too_many;
    return;
  }
  run.outcome = Outcome::missing;
  run.gaps.push_back(NumberRange{serial_of(first), span + 1});
}

// kNames is indexed by the enumerator's value, so it must follow the order in which Outcome
// declares them; at throws for a value past its end.
const char* outcome_name(RunCheck::Outcome outcome) {
  static constexpr std::array<const char*, 5> kNames = {"no_numbers", "none_missing", "missing",
                                                        "too_many", "too_large"};
  return kNames.at(static_cast<std::size_t>(outcome));
}

void PrintTo(RunCheck::Outcome outcome, std::ostream* os) {
  *os << outcome_name(outcome);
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
