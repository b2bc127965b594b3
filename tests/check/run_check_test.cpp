/*
 * Drives SerialRun, which collects numbers one at a time through add and turns them into a
 * RunCheck in finish. The helpers build exact serial numbers from short lists, run them and expand
 * the resulting ranges for comparison. The tables cover whole numbers up to the ends of 64 bits,
 * decimal fractions, the bound on missing numbers, an expected range, duplicates and empty
 * entries. The integer sort is tested on its own as well.
 */
#include "check/run_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "check/serial_sort.h"
#include "tests/check/number_ranges.h"

namespace qvn {
namespace {

using Outcome = RunCheck::Outcome;
using test::range;

// Sets just the number; the kind keeps its default, which the run accepts as a usable number.
Extracted extracted(SerialNumber number) {
  Extracted e;
  e.number = number;
  return e;
}

// Builds a fresh run that keeps no names, so the empty name passed to add has no effect on the
// results compared here. Passing nullopt as the bound lets any count of missing numbers through.
RunCheck run_of(const std::vector<SerialNumber>& numbers, const ExpectedRange& expected = {},
                std::optional<std::uint64_t> missing_bound = kMaxMissing) {
  SerialRun run(false, missing_bound);
  for (const SerialNumber& n : numbers) run.add(extracted(n), "");
  Pacer pacer;
  return run.finish(expected, pacer);
}

// The result is dereferenced unchecked, so the tables may hold only values that serial_of_value
// can turn into a number.
std::vector<SerialNumber> values(const std::vector<double>& list) {
  std::vector<SerialNumber> out;
  out.reserve(list.size());
  for (const double v : list) out.push_back(*serial_of_value(v));
  return out;
}

// Takes integers because a table of doubles could not tell neighbours above 2^53 apart.
std::vector<SerialNumber> wholes(const std::vector<std::int64_t>& list) {
  std::vector<SerialNumber> out;
  out.reserve(list.size());
  for (const std::int64_t n : list) out.push_back(serial_of(n));
  return out;
}

// Stores one element per number, so it suits small ranges and not the huge ones that some tests
// count.
std::vector<SerialNumber> numbers_in(const std::vector<NumberRange>& ranges) {
  std::vector<SerialNumber> out;
  for_each_number(ranges, [&](SerialNumber n) { out.push_back(n); });
  return out;
}

// Use it where the missing numbers stay within the default bound. A run refused as too_many
// returns no gaps but still gives the exact count, and the size check would then fail.
std::vector<SerialNumber> missing_of(const std::vector<SerialNumber>& numbers,
                                     Outcome* outcome = nullptr) {
  const RunCheck check = run_of(numbers);
  if (outcome != nullptr) *outcome = check.outcome;
  std::vector<SerialNumber> out = numbers_in(check.gaps);
  EXPECT_EQ(out.size(), check.missing_count);
  return out;
}

TEST(GapWalk, MissingNumbersBetweenSmallestAndLargest) {
  struct Case {
    std::vector<double> serials;
    std::vector<double> want;
  };
  // The numbers go in as listed, unsorted, since the run does its own ordering. From 0.5 the steps
  // are 1.5 and 2.5; the second lies past the largest number, 2, so 1.5 alone is missing.
  const Case cases[] = {
      {{3, 1, 5, 1, 8}, {2, 4, 6, 7}},
      {{5}, {}},
      {{0, 0, 0}, {}},
      {{5, 6, 7, 8, 9, 10}, {}},
      {{1, 2, 10}, {3, 4, 5, 6, 7, 8, 9}},
      {{3, 3, 5}, {4}},
      {{-2, 2}, {-1, 0, 1}},
      {{0.5, 2}, {1.5}},
      {{1, 2.5, 4}, {2, 3}},
      {{-0.0, 0.0, 2}, {1}},
      {{12345678899.0, 12345678902.0}, {12345678900.0, 12345678901.0}},
      {{9007199254740989.0, 9007199254740992.0}, {9007199254740990.0, 9007199254740991.0}},
  };
  for (const Case& c : cases) {
    Outcome outcome{};
    EXPECT_EQ(missing_of(values(c.serials), &outcome), values(c.want));
    EXPECT_EQ(outcome, c.want.empty() ? Outcome::none_missing : Outcome::missing);
  }
}

TEST(GapWalk, WholeNumbersBeyondBinary64AreWalkedExactly) {
  struct Case {
    std::vector<std::int64_t> serials;
    std::vector<std::int64_t> want;
  };
  // The pairs at both ends of the 64-bit range check that the walk neither overflows nor rounds
  // there. The smallest value is written as a subtraction because its digits without the sign do
  // not fit a signed 64-bit literal.
  const Case cases[] = {
      {{9007199254740990, 9007199254740993}, {9007199254740991, 9007199254740992}},
      {{100000000000000001, 100000000000000003, 100000000000000009},
       {100000000000000002, 100000000000000004, 100000000000000005, 100000000000000006,
        100000000000000007, 100000000000000008}},
      {{9223372036854775807, 9223372036854775805}, {9223372036854775806}},
      {{-9223372036854775807 - 1, -9223372036854775807 + 1}, {-9223372036854775807}},
      {{999999999999999999, 999999999999999999}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(missing_of(wholes(c.serials)), wholes(c.want));
}

TEST(GapWalk, FractionsAreWalkedInExactDecimalSteps) {
  struct Case {
    std::vector<double> serials;
    std::vector<double> want;
  };
  // Repeated binary addition could drift and miss the last number, so each step must be an exact
  // decimal. From 1.001 the steps are 2.001, 3.001 and 4.001, and the last one has to match the
  // number found. With 3, 0.4 and 1.4 the walk starts at 0.4, and 3.4 would lie past the largest,
  // which leaves 2.4.
  const Case cases[] = {
      {{1.001, 4.001}, {2.001, 3.001}},
      {{0.0001, 3.0001}, {1.0001, 2.0001}},
      {{0.001, 3.001}, {1.001, 2.001}},
      {{0.005, 3.005}, {1.005, 2.005}},
      {{0.007, 3.007}, {1.007, 2.007}},
      {{0.009, 3.009}, {1.009, 2.009}},
      {{0.011, 3.011}, {1.011, 2.011}},
      {{0.015, 3.015}, {1.015, 2.015}},
      {{0.025, 3.025}, {1.025, 2.025}},
      {{0.4, 3}, {1.4, 2.4}},
      {{3, 0.4, 1.4}, {2.4}},
      {{-2.5, 0.5}, {-1.5, -0.5}},
      {{1.25, 1.5, 4.25}, {2.25, 3.25}},
  };
  for (const Case& c : cases) {
    Outcome outcome{};
    EXPECT_EQ(missing_of(values(c.serials), &outcome), values(c.want)) << c.serials.front();
    EXPECT_EQ(outcome, Outcome::missing) << c.serials.front();
  }
  // Steps of a number of 17 significant digits that binary64 cannot hold.
  EXPECT_EQ(missing_of(values({0.1 + 0.2, 2.3})),
            std::vector<SerialNumber>{serial_of_decimal(130000000000000004, 17)});
  // A number between two steps is passed over, and the gap around it stays whole.
  EXPECT_EQ(run_of(values({0, 1.5, 5})).gaps, std::vector<NumberRange>{range(1, 4)});
  // The steps from 0.5 are 1.5 and 2.5. The 1.75 between them is found but does not stand in for
  // 1.5.
  EXPECT_EQ(run_of(values({0.5, 1.75, 2.5})).gaps, std::vector<NumberRange>{range(1.5, 1)});
}

TEST(GapWalk, FractionsAreRefusedOnlyWhenAScaledNumberDoesNotFit) {
  struct Case {
    std::vector<SerialNumber> serials;
    ExpectedRange expected;
    Outcome want;
    std::uint64_t missing;
  };
  const SerialNumber half = *serial_of_value(0.5);
  // One decimal place multiplies every number in the run by 10. 922337203685477580 becomes
  // 9223372036854775800, which is 7 below the largest 64-bit integer, while the next whole number
  // no longer fits. The ends of the expected range are scaled too, so they can cause the refusal
  // on their own. With 18 places 9 still fits and 10 does not.
  const Case cases[] = {
      // Scaled by 10 these still fit a 64-bit integer.
      {{half, serial_of(9007199254740993)}, {}, Outcome::missing, 9007199254740992},
      {{half, serial_of(-9007199254740993)}, {}, Outcome::missing, 9007199254740993},
      {{half, serial_of(922337203685477580)}, {}, Outcome::missing, 922337203685477579},
      // These do not.
      {{half, serial_of(922337203685477581)}, {}, Outcome::too_large, 0},
      {{half, serial_of(-922337203685477581)}, {}, Outcome::too_large, 0},
      {{half}, {INT64_MIN, {}}, Outcome::too_large, 0},
      {{half}, {{}, INT64_MAX}, Outcome::too_large, 0},
      {{*serial_of_value(1e-19), serial_of(1)}, {}, Outcome::too_large, 0},
      {{*serial_of_value(1e-18), serial_of(9)}, {}, Outcome::missing, 8},
      {{*serial_of_value(1e-18), serial_of(10)}, {}, Outcome::too_large, 0},
  };
  for (const Case& c : cases) {
    // Runs without a bound, so counts in the quadrillions are not refused as too_many and the one
    // refusal left is too_large.
    const RunCheck check = run_of(c.serials, c.expected, std::nullopt);
    EXPECT_EQ(check.outcome, c.want) << testing::PrintToString(c.serials);
    EXPECT_EQ(check.missing_count, c.missing) << testing::PrintToString(c.serials);
  }

  SerialRun run(false, kMaxMissing);
  Extracted huge;
  // Marks an entry whose number could not be held. It makes the whole run too_large, since its
  // place among the others is unknown, yet it still counts as an entry.
  huge.kind = Extracted::Kind::too_large;
  run.add(extracted(serial_of(1)), "");
  run.add(huge, "");
  Pacer pacer;
  const RunCheck check = run.finish({}, pacer);
  EXPECT_EQ(check.outcome, Outcome::too_large);
  EXPECT_EQ(check.serial_count, 2U);
}

TEST(GapWalk, ListingOrderDoesNotMatter) {
  std::vector<std::int64_t> serials;
  for (int i = 0; i < 3000; ++i) {
    if (i % 7 != 0) serials.push_back(i);
  }
  // Filling this one gap after the loop also puts the first listing out of order, so the run has
  // to sort both times.
  serials.push_back(42);
  const std::vector<SerialNumber> want = missing_of(wholes(serials));
  std::shuffle(serials.begin(), serials.end(), std::mt19937(7));
  EXPECT_EQ(missing_of(wholes(serials)), want);
  EXPECT_EQ(want.size(), 427U);  // multiples of 7 from 7 to 2996, but 42
}

TEST(GapWalk, KeepsGapsAsRangesWhetherSortedOrMapped) {
  // Close numbers go through a bitmap, far ones through the sort: both give the same ranges.
  struct Case {
    std::vector<std::int64_t> serials;
    ExpectedRange expected;
    std::vector<NumberRange> gaps;
    std::vector<NumberRange> outside;
  };
  // In the second case the numbers reach a million million either side of zero while the expected
  // range is 1 to 4. The repeated 3 is harmless, and the three neighbours above the range join
  // into one outside range, just as missing numbers do.
  const Case cases[] = {
      {{1, 2, 400000, 400002, 900000},
       {},
       {range(3, 399997), range(400001, 1), range(400003, 499997)},
       {}},
      {{1000000000002, 1, 3, 3, 1000000000000, 1000000000001, -1000000000000},
       {1, 4},
       {range(2, 1), range(4, 1)},
       {range(-1000000000000, 1), range(1000000000000, 3)}},
  };
  for (const Case& c : cases) {
    const RunCheck check = run_of(wholes(c.serials), c.expected);
    EXPECT_EQ(check.gaps, c.gaps);
    EXPECT_EQ(check.outside, c.outside);
  }
}

TEST(MissingBound, RefusesOnlyWhereEachNumberIsListedOnItsOwn) {
  struct Case {
    std::vector<SerialNumber> serials;
    std::uint64_t missing;
  };
  std::vector<SerialNumber> evens;  // many small gaps that add up to more than the bound
  for (int i = 0; i <= 2000002; i += 2) evens.push_back(serial_of(i));
  // From the smallest to the largest 64-bit integer there are 2^64 numbers; less the three found,
  // 2^64 - 3 are missing. That count fits an unsigned 64-bit integer but not a signed one. From
  // 0.5 the steps 1.5 to 1000001.5 give 1,000,001 missing.
  const Case cases[] = {
      {wholes({0, 1000001}), 1000000},
      {wholes({0, 1000002}), 1000001},
      {wholes({0, 1000000000000000}), 999999999999999},
      {wholes({INT64_MIN, 0, INT64_MAX}), 18446744073709551613U},
      {values({0.5, 1000001.75}), 1000001},
      {evens, 1000001},
  };
  for (const Case& c : cases) {
    const std::string shown = plain_serial_text(c.serials.back());
    // Gaps as ranges cost nothing per number: no bound, every gap and the exact count.
    const RunCheck ranges = run_of(c.serials, {}, std::nullopt);
    EXPECT_EQ(ranges.outcome, Outcome::missing) << shown;
    EXPECT_EQ(ranges.missing_count, c.missing) << shown;
    std::uint64_t in_gaps = 0;
    for (const NumberRange& gap : ranges.gaps) in_gaps += gap.count;
    EXPECT_EQ(in_gaps, c.missing) << shown;
    // The number of ranges is limited by the numbers found, not by those missing, which is what
    // makes a run without a bound affordable.
    EXPECT_LE(ranges.gaps.size(), c.serials.size()) << shown;
    // One line per number: refused beyond the bound, still with the exact count.
    const RunCheck lines = run_of(c.serials, {}, kMaxMissing);
    // A count equal to the bound is still accepted; one more is refused.
    EXPECT_EQ(lines.outcome, c.missing > kMaxMissing ? Outcome::too_many : Outcome::missing)
        << shown;
    EXPECT_EQ(lines.missing_count, c.missing) << shown;
    EXPECT_EQ(lines.gaps.empty(), c.missing > kMaxMissing) << shown;
  }
}

TEST(ExpectedRange, MissingAtBothEndsAndNumbersOutside) {
  struct Case {
    std::vector<std::int64_t> serials;
    ExpectedRange expected;
    std::vector<std::int64_t> missing;
    std::vector<std::int64_t> outside;
  };
  // An open end falls back on the numbers found: 3, 4 and 6 with a first of 1 run from 1 to 6, and
  // with a last of 8 from 3 to 8. When both ends are given, the walk covers exactly that range
  // even if nothing was found in it. Numbers beyond a given end are reported as outside and leave
  // the gaps alone.
  const Case cases[] = {
      {{3, 4, 6}, {1, 8}, {1, 2, 5, 7, 8}, {}},  // a render that died before the end
      {{3, 4, 6}, {1, {}}, {1, 2, 5}, {}},
      {{3, 4, 6}, {{}, 8}, {5, 7, 8}, {}},
      {{0, 3, 4, 6, 9, 10}, {2, 7}, {2, 5, 7}, {0, 9, 10}},
      {{3, 4}, {10, 12}, {10, 11, 12}, {3, 4}},  // nothing inside the range
      {{3, 4}, {4, 4}, {}, {3}},
      // One end alone beyond every number found: the run is that end alone.
      {{1, 3, 7}, {8, {}}, {8}, {1, 3, 7}},
      {{1, 3, 7}, {{}, 0}, {0}, {1, 3, 7}},
      {{5, 6}, {{}, 3}, {3}, {5, 6}},
      {{3, 4, 6}, {5, {}}, {5}, {3, 4}},
      {{3, 4, 6}, {{}, 3}, {}, {4, 6}},
      {{1, 2, 240}, {1001, {}}, {1001}, {1, 2, 240}},
      {{9223372036854775806},
       {9223372036854775807, {}},
       {9223372036854775807},
       {9223372036854775806}},
      {{9223372036854775807}, {{}, 9223372036854775807}, {}, {}},
  };
  for (const Case& c : cases) {
    const RunCheck check = run_of(wholes(c.serials), c.expected);
    EXPECT_EQ(numbers_in(check.gaps), wholes(c.missing)) << c.serials.front();
    EXPECT_EQ(numbers_in(check.outside), wholes(c.outside)) << c.serials.front();
    EXPECT_EQ(check.outside_count, c.outside.size());
    EXPECT_EQ(check.outcome, c.missing.empty() ? Outcome::none_missing : Outcome::missing);
  }
  // The walk must stop at the largest 64-bit integer without stepping past it. The range is built
  // with serial_of because the double taken by the short helper cannot hold this value.
  EXPECT_EQ(run_of(wholes({INT64_MAX - 1}), {{}, INT64_MAX}).gaps,
            (std::vector<NumberRange>{NumberRange{serial_of(INT64_MAX), 1}}));
  // Fractions walk from the range's first, and a repeated number outside is listed once.
  const RunCheck fractions = run_of(values({0.5, 2.5, 2.5, 3}), {1, 5});
  // Of 1 to 5 only 3 was found. The 2.5 lies inside the range but on no step, so it neither fills
  // a gap nor counts as outside.
  EXPECT_EQ(numbers_in(fractions.gaps), values({1, 2, 4, 5}));
  EXPECT_EQ(numbers_in(fractions.outside), values({0.5}));
  EXPECT_EQ(numbers_in(run_of(values({0.5, 2}), {8, {}}).gaps), values({8}));
  EXPECT_EQ(numbers_in(run_of(values({0.5, 2}), {{}, -1}).gaps), values({-1}));
  // With the first end open the walk starts at the smallest number, 0.5, and gives 1.5, 2.5 and
  // 3.5. The next step, 4.5, is past the expected last.
  EXPECT_EQ(run_of(values({0.5, 2}), {{}, 4}).gaps, std::vector<NumberRange>{range(1.5, 3)});
}

TEST(Duplicates, NumbersCarriedByMoreThanOneEntryWithTheirNames) {
  struct Entry {
    std::string name;
    SerialNumber number;
  };
  struct Case {
    std::vector<Entry> entries;
    std::vector<Duplicate> want;
  };
  // Duplicates come back in ascending order of number, and the names under each in the order they
  // were added. In the case that starts with 6, the entries for 5 are still listed first, as b and
  // then f. An entry that shares its number with no other is left out.
  const Case cases[] = {
      {{{"scan012.jpg", serial_of(12)},
        {"scan013.jpg", serial_of(13)},
        {"scan012 (1).jpg", serial_of(12)}},
       {{serial_of(12), {"scan012.jpg", "scan012 (1).jpg"}}}},
      {{{"7.jpg", serial_of(7)},
        {"007.jpg", serial_of(7)},
        {"0007.jpg", serial_of(7)},
        {"8.jpg", serial_of(8)},
        {"1e9", serial_of(1000000000)},
        {"8.png", serial_of(8)}},
       {{serial_of(7), {"7.jpg", "007.jpg", "0007.jpg"}}, {serial_of(8), {"8.jpg", "8.png"}}}},
      {{{"a", *serial_of_value(0.5)},
        {"b", serial_of(1)},
        {"c", *serial_of_value(0.5)},
        {"d", serial_of(1)}},
       {{*serial_of_value(0.5), {"a", "c"}}, {serial_of(1), {"b", "d"}}}},
      {{{"a", serial_of(1)}, {"b", serial_of(2)}}, {}},
      // Three and four entries on one number give one duplicate each, whether the numbers lie
      // close together (a bitmap) or far apart (a sort).
      {{{"a", serial_of(5)}, {"b", serial_of(5)}, {"c", serial_of(5)}, {"d", serial_of(6)}},
       {{serial_of(5), {"a", "b", "c"}}}},
      {{{"a", serial_of(5)},
        {"b", serial_of(5)},
        {"c", serial_of(5)},
        {"d", serial_of(1000000000000)}},
       {{serial_of(5), {"a", "b", "c"}}}},
      {{{"a", serial_of(6)},
        {"b", serial_of(5)},
        {"c", serial_of(6)},
        {"d", serial_of(6)},
        {"e", serial_of(6)},
        {"f", serial_of(5)}},
       {{serial_of(5), {"b", "f"}}, {serial_of(6), {"a", "c", "d", "e"}}}},
      {{{"a", serial_of(-1000000000000)},
        {"b", serial_of(6)},
        {"c", serial_of(6)},
        {"d", serial_of(6)},
        {"e", serial_of(6)}},
       {{serial_of(6), {"b", "c", "d", "e"}}}},
  };
  for (const Case& c : cases) {
    // Names have to be kept here, because each duplicate lists the entries that carry it.
    SerialRun run(true, kMaxMissing);
    for (const Entry& e : c.entries) run.add(extracted(e.number), e.name);
    Pacer pacer;
    EXPECT_EQ(run.finish({}, pacer).duplicates, c.want) << c.entries.front().name;
  }
}

TEST(SerialSort, AgreesWithComparisonSort) {
  std::mt19937_64 random(42);
  std::vector<std::int64_t> whole = {INT64_MIN, INT64_MAX, 0, -1, 1, 3, 3, 3};
  for (int i = 0; i < 20000; ++i) {
    const auto r = static_cast<std::int64_t>(random());
    // A third of the numbers are squeezed into -999 to 999, which gives many repeats, while the
    // rest spread over all 64 bits with both signs.
    whole.push_back(i % 3 == 0 ? r % 1000 : r);
  }
  std::vector<std::int64_t> want_whole = whole;
  std::sort(want_whole.begin(), want_whole.end());
  Pacer pacer;
  sort_serials(whole, pacer);
  EXPECT_EQ(whole, want_whole);
}

TEST(SerialSort, ServesWhileItWorks) {
  int served = 0;
  Pacer pacer([&] { ++served; }, std::chrono::nanoseconds(0));
  std::vector<std::int64_t> serials(100000);
  for (std::size_t i = 0; i < serials.size(); ++i) {
    // The numbers descend from 100,000,300,000, so the input is fully reversed and its values lie
    // far apart.
    serials[i] = static_cast<std::int64_t>(serials.size() - i) * 1000003;
  }
  sort_serials(serials, pacer);
  EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
  EXPECT_GE(served, 100000 / 256);
}

// A number is empty only where every entry carrying it is empty, whichever comes first, whether
// the run keeps names or not, and the empty numbers count among those found.
TEST(EmptyNumbers, OnlyNumbersWhoseEveryEntryIsEmpty) {
  struct Entry {
    double number;
    bool empty;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<NumberRange> empty;
    std::vector<NumberRange> gaps;
  };
  // A single full entry is enough to make its number not empty, so in the far-apart case 1 drops
  // out and 1e15 stays. An empty number still counts as found and never shows up as a gap: with 2,
  // 3, 4 and 6 empty, 5 alone is missing.
  const Case cases[] = {
      {"none empty", {{1, false}, {3, false}}, {}, {range(2, 1)}},
      {"an empty frame is found, not missing",
       {{1, false}, {2, true}, {3, false}},
       {range(2, 1)},
       {}},
      {"empty frames in a row are one range",
       {{1, false}, {4, true}, {2, true}, {3, true}, {6, true}},
       {range(2, 3), range(6, 1)},
       {range(5, 1)}},
      {"a full entry after the empty one", {{2, true}, {2, false}, {1, false}}, {}, {}},
      {"a full entry before the empty one", {{2, false}, {2, true}, {1, true}}, {range(1, 1)}, {}},
      {"two empty entries on one number", {{2, true}, {2, true}, {3, false}}, {range(2, 1)}, {}},
      {"every entry empty", {{5, true}, {7, true}}, {range(5, 1), range(7, 1)}, {range(6, 1)}},
      {"far apart, so the numbers are listed rather than mapped",
       {{1, false}, {1e15, true}, {1, true}},
       {range(1e15, 1)},
       {range(2, 999999999999998)}},
      {"fractions", {{0.5, true}, {1.5, false}, {1.5, true}}, {range(0.5, 1)}, {}},
  };
  for (const bool keep_names : {false, true}) {
    for (const Case& c : cases) {
      // No bound is set because the far-apart case lacks 999,999,999,999,998 numbers.
      SerialRun run(keep_names, std::nullopt);
      // All entries share one name, since the results compared here depend on the number and the
      // empty mark.
      for (const Entry& e : c.entries) run.add(extracted(*serial_of_value(e.number)), "n", e.empty);
      Pacer pacer;
      const RunCheck check = run.finish({}, pacer);
      EXPECT_EQ(check.empty, c.empty) << c.what << (keep_names ? ", names kept" : "");
      EXPECT_EQ(check.gaps, c.gaps) << c.what << (keep_names ? ", names kept" : "");
      // Counts entries, so a number carried twice adds two.
      EXPECT_EQ(check.serial_count, c.entries.size()) << c.what;
      std::uint64_t count = 0;
      for (const NumberRange& r : c.empty) count += r.count;
      // Counts numbers rather than entries: two empty entries on 2 add one.
      EXPECT_EQ(check.empty_count, count) << c.what;
    }
  }
}

}  // namespace
}  // namespace qvn
