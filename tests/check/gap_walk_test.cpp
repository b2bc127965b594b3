/*
 * Exercises walk_gaps and sort_serials on binary64 numbers. The walk takes numbers in ascending
 * order and returns an outcome, a count and gaps as ranges, which for_each_missing expands into
 * single numbers. The tables cover the step rule, the bound on missing numbers and the point where
 * adding one is no longer exact; the last tests check the sort on its own.
 */
#include "check/gap_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "check/serial_sort.h"

namespace qvn {
namespace {

using Outcome = GapWalk::Outcome;

// Takes the serials by value, so sorting leaves the caller's order alone. The size check also runs
// for refused walks, so there too the count must agree with the ranges handed back.
std::vector<double> missing_of(std::vector<double> serials, Outcome* outcome = nullptr) {
  Pacer pacer;
  sort_serials(serials, pacer);
  const GapWalk walk = walk_gaps(serials, pacer);
  if (outcome != nullptr) *outcome = walk.outcome;
  std::vector<double> out;
  for_each_missing(walk.gaps, [&](double n) { out.push_back(n); });
  EXPECT_EQ(out.size(), walk.missing_count);
  return out;
}

TEST(GapWalk, MissingNumbersBetweenSmallestAndLargest) {
  struct Case {
    std::vector<double> serials;
    std::vector<double> want;
  };
  // Steps of one start at the smallest number. From 1 they are 2, 3 and 4, so 2.5 fills none of
  // them and does not restart the walk. A lone 1e300 needs no step, so it is accepted although
  // adding one would not change it.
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
      {{1e300}, {}},
      {{1e300, 1e300}, {}},
  };
  for (const Case& c : cases) {
    Outcome outcome{};
    EXPECT_EQ(missing_of(c.serials, &outcome), c.want);
    EXPECT_EQ(outcome, c.want.empty() ? Outcome::none_missing : Outcome::missing);
  }
}

TEST(GapWalk, ListingOrderDoesNotMatter) {
  std::vector<double> serials;
  for (int i = 0; i < 3000; ++i) {
    // Leaves out the multiples of 7. Zero is among them but lies below the smallest number found,
    // 1, so it is not missing.
    if (i % 7 != 0) serials.push_back(i);
  }
  serials.push_back(42);
  const std::vector<double> want = missing_of(serials);
  std::shuffle(serials.begin(), serials.end(), std::mt19937(7));
  EXPECT_EQ(missing_of(serials), want);
  EXPECT_EQ(want.size(), 427U);  // multiples of 7 from 7 to 2996, but 42
}

TEST(GapWalk, KeepsGapsAsRanges) {
  Pacer pacer;
  const GapWalk walk = walk_gaps({1, 2, 400000, 400002, 900000}, pacer);
  // Three ranges stand for 399997 + 1 + 499997 = 899995 numbers.
  const std::vector<Gap> want = {{3, 399997}, {400001, 1}, {400003, 499997}};
  EXPECT_EQ(walk.gaps, want);
  EXPECT_EQ(walk.missing_count, 899995U);
}

TEST(GapWalk, RefusesTooManyOrInexactSteps) {
  struct Case {
    std::vector<double> serials;
    Outcome want;
  };
  const double big = 9007199254740992.0;  // 2^53
  // The pair around 2^53 lacks just two numbers, but 2^53 + 1 does not exist in binary64, so the
  // walk is refused as too_many. At 2^60 neighbouring values are already 256 apart. The pair
  // ending exactly at 2^53 still has exact steps.
  const Case cases[] = {
      {{0, 1000001}, Outcome::missing},  // exactly 1,000,000 missing
      {{0, 1000002}, Outcome::too_many},
      {{0, 1e15}, Outcome::too_many},
      {{0.5, 1000001.75}, Outcome::too_many},
      {{big - 1, big + 2}, Outcome::too_many},
      {{-big - 2, -big + 1}, Outcome::too_many},
      {{big - 3, big}, Outcome::missing},
      {{0x1p60, 0x1p60 + 256}, Outcome::too_many},
  };
  for (const Case& c : cases) {
    Outcome outcome{};
    missing_of(c.serials, &outcome);
    EXPECT_EQ(outcome, c.want) << c.serials.front() << " " << c.serials.back();
  }
  // Many small gaps that add up to more than the bound.
  std::vector<double> evens;
  // Gives 1,000,001 gaps of one number each, one more than is accepted.
  for (int i = 0; i <= 2000002; i += 2) evens.push_back(i);
  Outcome outcome{};
  missing_of(evens, &outcome);
  EXPECT_EQ(outcome, Outcome::too_many);
}

TEST(SerialSort, AgreesWithComparisonSort) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> wide(-1e12, 1e12);
  std::vector<double> serials = {0.0, -0.0, 1e300, -1e300, 5e-324, -5e-324, 3, 3, 3};
  for (int i = 0; i < 20000; ++i)
    serials.push_back(i % 3 == 0 ? std::round(wide(random)) : wide(random));
  std::vector<double> want = serials;
  std::sort(want.begin(), want.end());
  Pacer pacer;
  sort_serials(serials, pacer);
  // Compares by value, so 0.0 and -0.0 may come out in either order.
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(serials[i], want[i]) << i;
}

TEST(SerialSort, ServesWhileItWorks) {
  int served = 0;
  Pacer pacer([&] { ++served; }, std::chrono::nanoseconds(0));
  std::vector<double> serials(100000);
  for (std::size_t i = 0; i < serials.size(); ++i)
    serials[i] = static_cast<double>(serials.size() - i);
  sort_serials(serials, pacer);
  EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
  // At least 390 calls for 100,000 numbers, which start in descending order.
  EXPECT_GE(served, 100000 / 256);
}

}  // namespace
}  // namespace qvn
