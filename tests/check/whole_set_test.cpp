/*
 * Compares WholeSet with plain vectors of 64-bit integers: what it gives back, in which order,
 * whether it ends up holding its numbers as bits, and how much room it reserves. The helpers build
 * inputs in rising, falling or shuffled order, because the way the set holds its numbers depends
 * on the order of arrival as well as on the numbers. Two sets fed the same runs, one number by
 * number and one run by run, must agree in all of this.
 */
#include "check/whole_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qvn {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The last number is from + (count - 1) * step and must fit in 64 bits: range(kMax - 4999, 5000)
// ends exactly at kMax.
std::vector<std::int64_t> range(std::int64_t from, std::int64_t count, std::int64_t step = 1) {
  std::vector<std::int64_t> out;
  for (std::int64_t k = 0; k < count; ++k) out.push_back(from + k * step);
  return out;
}

std::vector<std::int64_t> joined(const std::vector<std::vector<std::int64_t>>& parts) {
  std::vector<std::int64_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A fixed shuffle, so that numbers arrive out of order the same way every run.
std::vector<std::int64_t> shuffled(std::vector<std::int64_t> numbers) {
  std::uint64_t state = 12345;
  // Walks from the back and swaps each place with one at or before it. Stopping at 1 leaves empty
  // and one-number lists alone.
  for (std::size_t i = numbers.size(); i > 1; --i) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    // The high bits choose the place, since the low bits of a generator that wraps at a power of
    // two repeat after short periods.
    std::swap(numbers[i - 1], numbers[(state >> 33) % i]);
  }
  return numbers;
}

std::vector<std::int64_t> reversed(std::vector<std::int64_t> numbers) {
  std::reverse(numbers.begin(), numbers.end());
  return numbers;
}

TEST(WholeSet, GivesEachDistinctNumberOnceInOrderWhateverItHoldsThemAs) {
  struct Case {
    std::string what;
    std::vector<std::int64_t> numbers;
    // Whether the set must be holding bits once all the numbers are in.
    bool as_bits;
  };
  // Order decides some rows: kMax arriving after 5000 dense numbers leaves the bits in place, but
  // kMin and kMax arriving first keep 9000 dense ones from switching to bits.
  const std::vector<Case> cases = {
      {"one", {7}, false},
      {"dense ascending", range(1, 5000), true},
      {"dense descending", reversed(range(-2000, 5000)), true},
      {"dense shuffled, each twice", shuffled(joined({range(100, 3000), range(100, 3000)})), true},
      {"sparse", range(0, 3000, 1000), false},
      {"dense, then one far away", joined({range(1, 5000), {kMax}}), true},
      {"dense, with far ones among them",
       shuffled(joined({range(1, 5000), {kMin, kMax, -1'000'000, 5000, 1}})), true},
      {"far apart, then dense", joined({{kMin, kMax}, range(0, 9000)}), false},
      {"one far away, then enough dense to hold as bits", joined({{1'000'000}, range(0, 200'000)}),
       true},
      {"dense at the top of the range", range(kMax - 4999, 5000), true},
      {"dense at the bottom, descending", reversed(range(kMin, 5000)), true},
      {"dense below and above a start, twice",
       joined({range(50'000, 1000), range(0, 100'000), range(0, 100'000)}), true},
  };
  for (const Case& c : cases) {
    WholeSet set;
    for (const std::int64_t n : c.numbers) set.add(n);
    std::vector<std::int64_t> expected = c.numbers;
    std::sort(expected.begin(), expected.end());
    // unique drops equal neighbours only, so the sort has to come first. The checks below read
    // front and back, so no row may be empty.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    Pacer pacer;
    EXPECT_EQ(set.smallest(), expected.front()) << c.what;
    EXPECT_EQ(set.largest(), expected.back()) << c.what;
    EXPECT_EQ(set.as_bits(), c.as_bits) << c.what;
    std::vector<std::int64_t> given;
    set.for_each(pacer, [&](std::int64_t n) { given.push_back(n); });
    EXPECT_EQ(given, expected) << c.what;
  }
}

TEST(WholeSet, RunsAddedAtOnceAreHeldAsAddingEachNumberHoldsThem) {
  struct Run {
    std::int64_t first;
    std::uint64_t count;
  };
  struct Case {
    std::string what;
    std::vector<Run> runs;
  };
  // The second row covers 3 to 63, 70 to 269, 300, and 301 to 430, so it has gaps between some
  // runs and none between the last two.
  const std::vector<Case> cases = {
      {"one run into nothing", {{1, 5000}}},
      {"runs beginning and ending inside words", {{3, 61}, {70, 200}, {300, 1}, {301, 130}}},
      {"a run beyond the bits, then one back inside", {{0, 3000}, {100'000, 70'000}, {5, 40}}},
      {"runs over each other", {{0, 1000}, {500, 1000}, {0, 1500}}},
      {"far apart first, then dense", {{kMin, 1}, {kMax, 1}, {0, 9000}}},
      {"to the top of the range", {{kMax - 4999, 5000}}},
      {"from the bottom of the range", {{kMin, 200}, {kMin + 1000, 3000}}},
      {"single numbers", {{7, 1}, {9, 1}, {8, 1}}},
  };
  for (const Case& c : cases) {
    WholeSet each;
    WholeSet at_once;
    for (const Run& run : c.runs) {
      for (std::uint64_t k = 0; k < run.count; ++k) {
        // Adding as unsigned lets a negative first wrap instead of overflow: kMin with k = 199
        // comes back from the cast as kMin + 199.
        each.add(static_cast<std::int64_t>(static_cast<std::uint64_t>(run.first) + k));
      }
      at_once.add_following(run.first, run.count);
    }
    Pacer pacer;
    EXPECT_EQ(at_once.smallest(), each.smallest()) << c.what;
    EXPECT_EQ(at_once.largest(), each.largest()) << c.what;
    EXPECT_EQ(at_once.as_bits(), each.as_bits()) << c.what;
    // Equal room means that adding a run must also grow the storage as the single additions would,
    // not just hold the same numbers.
    EXPECT_EQ(at_once.reserved_bytes(), each.reserved_bytes()) << c.what;
    std::vector<std::int64_t> a;
    std::vector<std::int64_t> b;
    each.for_each(pacer, [&](std::int64_t n) { a.push_back(n); });
    at_once.for_each(pacer, [&](std::int64_t n) { b.push_back(n); });
    EXPECT_EQ(b, a) << c.what;
  }
}

// For 1,000,000 numbers one bit each is 125,000 bytes and the limit is 508,192, whereas a plain
// list of 8-byte integers would need 8,000,000.
TEST(WholeSet, DenseNumbersTakeAboutABitEach) {
  for (const std::int64_t count : {std::int64_t{10'000}, std::int64_t{1'000'000}}) {
    for (const bool in_order : {true, false}) {
      WholeSet set;
      const std::vector<std::int64_t> numbers =
          in_order ? range(1, count) : shuffled(range(1, count));
      for (const std::int64_t n : numbers) set.add(n);
      // Doubled room while growing, and a list's worth before the first switch to bits.
      EXPECT_LE(set.reserved_bytes(), static_cast<std::size_t>(count) / 2 + 8192)
          << count << (in_order ? " in order" : " shuffled");
    }
  }
}

}  // namespace
}  // namespace qvn
