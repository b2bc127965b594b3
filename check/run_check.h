// What one run of serial numbers holds: the numbers found, the missing ones, the numbers outside
// an expected range and the numbers that more than one entry carries. Needs only text/.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/empty_numbers.h"
#include "check/entry_names.h"
#include "check/extraction.h"
#include "check/pacer.h"
#include "check/serial_number.h"
#include "check/whole_set.h"

namespace qvn {

// first, first + 1, ..., first + count - 1.
struct NumberRange {
  SerialNumber first;
  std::uint64_t count = 0;
  friend bool operator==(const NumberRange&, const NumberRange&) = default;
};

// Where each missing number takes a line of its own (the window program's report, qvn-check's
// plain text), a run with more than this many is refused; gaps as ranges have no such bound.
inline constexpr std::uint64_t kMaxMissing = 1'000'000;

// The numbers a run should hold; an end not given is the smallest or largest number found, or
// the other end when that is given alone and every number lies beyond it (numbers 1, 3 and 7
// with first 8 should hold 8 alone). Every number of the range that no entry carries is
// missing, the ends given included, and the numbers found beyond them are outside.
struct ExpectedRange {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
};

// A number carried by more than one entry, and those entries' names in listing order.
struct Duplicate {
  SerialNumber number;
  std::vector<std::string> names;
  friend bool operator==(const Duplicate&, const Duplicate&) = default;
};

struct RunCheck {
  // too_many: more missing numbers than the run's bound (missing_count stays exact, gaps are
  // left empty); too_large: a number that cannot be held exactly (a run of more than 18
  // digits, or a run whose numbers, scaled by 10 to the most decimals among them, do not all
  // fit a 64-bit integer), so the run is refused rather than merge or skip numbers.
  enum class Outcome { no_numbers, none_missing, missing, too_many, too_large };
  Outcome outcome = Outcome::no_numbers;
  std::uint64_t serial_count = 0;  // entries that yielded a number
  SerialNumber smallest;           // of all numbers found, when serial_count > 0 and not too_large
  SerialNumber largest;
  std::vector<NumberRange> gaps;  // ascending
  std::uint64_t missing_count = 0;
  std::vector<NumberRange> outside;   // numbers found outside the expected range, ascending
  std::uint64_t outside_count = 0;    // distinct numbers in `outside`
  std::vector<Duplicate> duplicates;  // ascending by number; only when asked for
  // The numbers whose every entry is zero bytes long, ascending; only where entries were told
  // to be empty. They count among the numbers found, not the missing ones.
  std::vector<NumberRange> empty;
  std::uint64_t empty_count = 0;  // distinct numbers in `empty`
};

// Collects the numbers of one run, and the entries' names only when duplicates are asked for.
// The plain path keeps each whole number as a bit where the numbers lie close together.
class SerialRun {
 public:
  // With a bound, more missing numbers than that make the run too_many.
  SerialRun(bool keep_names, std::optional<std::uint64_t> missing_bound)
      : keep_names_(keep_names),
        missing_bound_(missing_bound),
        kept_(keep_names ? std::make_unique<Kept>() : nullptr) {}
  // `empty`: the entry is zero bytes long.
  void add(const Extracted& extracted, std::string_view name, bool empty = false);
  // `count` entries carrying the whole numbers from `first` on, one each; only where no names
  // are kept (a merge of runs counted elsewhere).
  void add_following(std::int64_t first, std::uint64_t count);
  // Sorts, walks and finds repeats; the run is empty again afterwards.
  RunCheck finish(const ExpectedRange& expected, Pacer& pacer);

 private:
  // Every number scaled to the most decimals among them, in listing order where names are kept;
  // none when one does not fit a 64-bit integer so, or could not be held at all.
  std::optional<std::vector<std::int64_t>> scaled_numbers(int& decimals, Pacer& pacer);
  void walk(RunCheck& check, const ExpectedRange& expected,
            const std::vector<std::int64_t>& numbers, int decimals, Pacer& pacer);
  // The whole numbers alone, where no names are kept.
  void walk_wholes(RunCheck& check, const ExpectedRange& expected, Pacer& pacer);
  // Which numbers only empty entries carry; the empty entries held apart join the run.
  std::vector<NumberRange> settle_empty(Pacer& pacer);

  // What only a run that keeps names holds, apart so that a run that keeps none stays small.
  struct Kept {
    std::vector<std::int64_t> wholes;  // in listing order
    std::vector<bool> whole_is_empty;  // beside each of wholes: its entry is zero bytes long
    EntryNames names;                  // every entry's name, and its kind of number
  };

  bool keep_names_;
  std::optional<std::uint64_t> missing_bound_;
  bool too_large_ = false;
  std::uint64_t count_ = 0;
  WholeSet whole_set_;                   // without kept names
  std::vector<SerialNumber> fractions_;  // in listing order
  std::unique_ptr<Kept> kept_;           // with keep_names
  // Made at the first empty entry, so that a run that meets none pays nothing: the empty
  // entries' whole numbers, as bits where they lie close, and counts for their fractions. Where
  // no names are kept they are held apart from the run's own until the end, which then tell the
  // numbers that a full entry carries.
  std::unique_ptr<WholeSet> empty_wholes_;
  std::unique_ptr<EmptyNumbers> empty_fractions_;
};

// A run that found no number where both ends are expected misses every number between them
// (a pass that rendered nothing is no complete pass); more than `bound` of them make it
// too_many; the 2^64 numbers of every 64-bit integer, which no count holds, too_large.
void miss_every_expected(RunCheck& run, std::int64_t first, std::int64_t last,
                         std::optional<std::uint64_t> bound);

// "no_numbers", "none_missing", "missing", "too_many" or "too_large".
const char* outcome_name(RunCheck::Outcome outcome);

// "5" for one number, "5-9" for several, "5: a, b" with the names: what a test's failure shows.
void PrintTo(const NumberRange& range, std::ostream* os);
void PrintTo(const Duplicate& duplicate, std::ostream* os);
void PrintTo(RunCheck::Outcome outcome, std::ostream* os);

// Calls `visit` with every number of the ranges in ascending order.
template <class Visit>
void for_each_number(const std::vector<NumberRange>& ranges, Visit&& visit) {
  for (const NumberRange& range : ranges) {
    for (std::uint64_t k = 0; k < range.count; ++k) visit(serial_plus(range.first, k));
  }
}

}  // namespace qvn
