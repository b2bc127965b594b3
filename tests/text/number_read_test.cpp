/*
 * Pins down how text becomes a number and how that number is then narrowed. read_number is checked
 * for its value, its end position and its two flags, first on everyday text, then at the limits of
 * binary64. to_single and whole_number are checked at their rounding and range edges. Values are
 * compared exactly, with no tolerance.
 */
#include "text/number_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qvn {
namespace {

struct ReadCase {
  std::string text;
  double want;
};

TEST(NumberRead, ReadsTheLongestNumberAtTheStart) {
  // Reading stops at the first character that cannot continue the number, and text without a
  // number gives 0. "12E" is 12, as the exponent has no digits; "&o8" is 0, as 8 is no octal
  // digit; "2D2" is 200, as D marks an exponent like E. "1e-400" underflows to 0 and is not marked
  // out of range.
  const ReadCase cases[] = {
      {"12", 12},          {"  7", 7},       {"12abc", 12},     {"1 2", 1},
      {"abc", 0},          {"", 0},          {"   ", 0},        {"-.5", -0.5},
      {"1e3", 1000},       {"2D2", 200},     {"&H1F", 31},      {"&hff", 255},
      {"&O17", 15},        {"&o8", 0},       {"&X1", 0},        {"0012", 12},
      {"\xEF\xBC\x91", 0}, {"\x82\x50", 0},  {" 12 34", 12},    {"+", 0},
      {"-x", 0},           {".", 0},         {"+.5", 0.5},      {"12E", 12},
      {"1.5e+2", 150},     {"003.dat", 3},   {"12.", 12},       {".2.3", 0.2},
      {"-07_v2", -7},      {"12%", 12},      {"2c333", 2},      {"1e-3", 0.001},
      {"5d-1", 0.5},       {"1E+", 1},       {"1e-400", 0},     {"0.000", 0},
      {"0.05", 0.05},      {".005", 0.005},  {"1.05", 1.05},    {"0.0012", 0.0012},
      {"-0.05", -0.05},    {"-1.25", -1.25}, {"-.005", -0.005}, {"-0.5e-1", -0.05},
  };
  for (const ReadCase& c : cases) {
    const NumberRead r = read_number(c.text);
    EXPECT_EQ(r.value, c.want) << '"' << c.text << '"';
    EXPECT_FALSE(r.out_of_range) << '"' << c.text << '"';
  }
}

TEST(NumberRead, TellsWhereTheNumberEndsAndWhetherThereWasOne) {
  // The end counts from the start of the text, leading blanks included: two blanks and two digits
  // make 4.
  EXPECT_EQ(read_number("  12abc").end, 4U);
  EXPECT_EQ(read_number("3!").end, 2U);
  // An unfinished exponent is still consumed, although it adds nothing to the value.
  EXPECT_EQ(read_number("12E+").end, 4U);
  EXPECT_EQ(read_number("&H").end, 2U);
  // The prefix alone counts as a number, even with no digits after it.
  EXPECT_TRUE(read_number("&H").is_number);
  EXPECT_FALSE(read_number("x").is_number);
  EXPECT_FALSE(read_number("").is_number);
}

TEST(NumberRead, GivesCorrectlyRoundedBinary64) {
  EXPECT_EQ(read_number("0.1").value, 0.1);
  EXPECT_EQ(read_number("12345678901").value, 12345678901.0);
  // This is 2^53 + 1, halfway between two doubles; the tie goes to the even one, 2^53.
  EXPECT_EQ(read_number("9007199254740993").value, 9007199254740992.0);
  EXPECT_EQ(read_number("1.7976931348623157e308").value, std::numeric_limits<double>::max());
}

TEST(NumberRead, KeepsTwentyEightDigitsAndLetsTheRestScale) {
  const std::string thirty = "123456789012345678901234567899";
  // Of the 30 digits the first 28 count, and the two dropped become the factor e2. After a decimal
  // point, as in the next check, dropped digits need no such factor.
  EXPECT_EQ(read_number(thirty).value, 1234567890123456789012345678e2);
  EXPECT_EQ(read_number("0." + thirty).value, 0.1234567890123456789012345678);
}

TEST(NumberRead, MarksNumbersBeyondBinary64) {
  // Covers overflow by exponent, with a negative sign, by digits alone, and by an exponent too
  // large for a 32-bit integer.
  const std::string cases[] = {"1e309", "-1e400", std::string(400, '9'), "1e99999999999999"};
  for (const std::string& text : cases) {
    const NumberRead r = read_number(text);
    EXPECT_TRUE(r.out_of_range) << text.substr(0, 20);
    EXPECT_TRUE(std::isinf(r.value)) << text.substr(0, 20);
  }
  // Too large for a float but well within a double, so it is not marked here.
  EXPECT_FALSE(read_number("1e39").out_of_range);
}

TEST(ToSingle, RoundsAndSaturatesAsStoringDoes) {
  const double largest = std::numeric_limits<float>::max();
  EXPECT_EQ(to_single(0.1), 0.1F);
  EXPECT_EQ(to_single(largest), std::numeric_limits<float>::max());
  // Neighbouring floats are 2^104 apart at this size. Adding 2^102 is a quarter step and rounds
  // back; 2^103 is an exact half and goes up to infinity.
  EXPECT_EQ(to_single(largest + 0x1p102), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isinf(to_single(largest + 0x1p103)));
  EXPECT_TRUE(std::isinf(to_single(-1e300)));
  // isinf accepts either sign, so the sign needs its own check.
  EXPECT_LT(to_single(-1e300), 0);
  EXPECT_TRUE(std::isinf(to_single(std::numeric_limits<double>::infinity())));
}

TEST(WholeNumber, RoundsHalvesAwayFromZeroWithinBounds) {
  struct Case {
    double value;
    std::int64_t want;
  };
  // Results are held to -99..99: 1e300 gives 99, and NaN gives the lower bound. 98.6 rounds to 99
  // and still fits.
  const Case cases[] = {{2.5, 3},   {-2.5, -3}, {2.4, 2},    {0.5, 1},
                        {-0.5, -1}, {5.5, 6},   {1e300, 99}, {-1e300, -99},
                        {NAN, -99}, {-0.4, 0},  {98.6, 99},  {-98.6, -99}};
  for (const Case& c : cases) EXPECT_EQ(whole_number(c.value, -99, 99), c.want) << c.value;
}

}  // namespace
}  // namespace qvn
