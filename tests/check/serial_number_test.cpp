/*
 * Checks that serial numbers convert, add and print exactly, whether whole or fractional. Whole
 * numbers are tried out to the lowest signed 64-bit value, and a fraction is a scaled integer with
 * a count of decimals, so some wanted results are numbers binary64 cannot hold. The table rows
 * dereference the optional from serial_of_value directly, so a value added there must be one that
 * converts; values that do not convert have a loop of their own.
 */
#include "check/serial_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "check/run_check.h"

namespace qvn {
namespace {

TEST(SerialText, WholeNumbersKeepAllTheirDigits) {
  struct Case {
    SerialNumber number;
    std::string want;
  };
  // A number of zero or more has a space where a minus sign would stand, and a space follows the
  // digits. Whole numbers keep every digit, while a fraction is rounded to six significant digits
  // and loses the zero before its point: 1000000.5 gives 1E+06 and 0.1 gives .1.
  const Case cases[] = {
      {serial_of(7), " 7 "},
      {serial_of(0), " 0 "},
      {serial_of(-1), "-1 "},
      {*serial_of_value(1.5), " 1.5 "},
      {serial_of(999999), " 999999 "},
      {serial_of(1234567), " 1234567 "},
      {serial_of(20240101), " 20240101 "},
      {*serial_of_value(12345678901.0), " 12345678901 "},
      {*serial_of_value(9007199254740991.0), " 9007199254740991 "},
      {serial_of(9007199254740993), " 9007199254740993 "},
      {serial_of(999999999999999999), " 999999999999999999 "},
      {serial_of(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808 "},
      {*serial_of_value(1000000.5), " 1E+06 "},
      {*serial_of_value(0.1), " .1 "},
      {*serial_of_value(2.001), " 2.001 "},
      {*serial_of_value(-0.025), "-.025 "},
      {serial_plus(*serial_of_value(1.001), 1), " 2.001 "},
  };
  for (const Case& c : cases) {
    std::string out;
    append_serial_text(out, c.number);
    EXPECT_EQ(out, c.want) << c.want;
  }
  EXPECT_EQ(plain_serial_text(serial_of(-42)), "-42");
  EXPECT_EQ(plain_serial_text(*serial_of_value(0.5)), "0.5");
  EXPECT_EQ(plain_serial_text(*serial_of_value(-0.025)), "-0.025");
  // Exact, where single precision's six digits would round it to 99999.
  EXPECT_EQ(plain_serial_text(*serial_of_value(99998.9999)), "99998.9999");
  // Near this size neighbouring binary64 values are 16 apart, so a detour through double would
  // lose the final 1.
  EXPECT_EQ(plain_serial_text(serial_of(100000000000000001)), "100000000000000001");
}

TEST(SerialNumber, WholeValuesWithinBinary64BecomeWholeNumbers) {
  EXPECT_EQ(*serial_of_value(3.0), serial_of(3));
  EXPECT_EQ(*serial_of_value(-0.0), serial_of(0));
  EXPECT_EQ(*serial_of_value(9007199254740992.0), serial_of(9007199254740992));
  EXPECT_EQ(*serial_of_value(18014398509481984.0), serial_of(18014398509481984));
  EXPECT_EQ(serial_plus(*serial_of_value(0.5), 2), *serial_of_value(2.5));
}

TEST(SerialNumber, FractionsAreTheirShortestDecimal) {
  struct Case {
    double value;
    // The value is scaled divided by ten to the power of decimals: 2001 with 3 decimals is 2.001.
    std::int64_t scaled;
    int decimals;
  };
  const Case cases[] = {
      {2.001, 2001, 3},
      {0.0001, 1, 4},
      {-1.5, -15, 1},
      {3.0001, 30001, 4},
      {0.1 + 0.2, 30000000000000004, 17},
      {5e-324, 5, 324},
      {1e-5, 1, 5},
      {4503599627370495.5, 45035996273704955, 1},
  };
  for (const Case& c : cases) {
    const std::optional<SerialNumber> n = serial_of_value(c.value);
    ASSERT_TRUE(n.has_value()) << c.value;
    EXPECT_EQ(n->scaled, c.scaled) << c.value;
    EXPECT_EQ(n->decimals, c.decimals) << c.value;
    EXPECT_EQ(serial_value(*n), c.value) << c.value;
  }
  // Trailing zeros are dropped, so 2500 thousandths equal 2.5, and 3000 thousandths become the
  // whole number 3.
  EXPECT_EQ(serial_of_decimal(2500, 3), *serial_of_value(2.5));
  EXPECT_EQ(serial_of_decimal(3000, 3), serial_of(3));
  // Whole steps from a fraction stay exact where binary64 sums do not.
  EXPECT_EQ(serial_plus(*serial_of_value(1.001), 3), *serial_of_value(4.001));  // 4.0009999...
  EXPECT_EQ(serial_value(serial_plus(*serial_of_value(1.001), 3)), 4.001);
  // 0x1p63 is one more than the largest 64-bit integer and is refused, while its negative, checked
  // below, is exactly the smallest and converts.
  for (const double beyond : {1e300, -1e19, 0x1p63, HUGE_VAL, std::nan("")}) {
    EXPECT_FALSE(serial_of_value(beyond).has_value()) << beyond;
  }
  EXPECT_EQ(*serial_of_value(-9223372036854775808.0), serial_of(INT64_MIN));
  EXPECT_EQ(serial_plus(serial_of(9007199254740992), 1), serial_of(9007199254740993));
}

TEST(SerialNumber, ValuesPrintAsNumbersInTestFailures) {
  struct Case {
    std::string printed;
    std::string want;
  };
  // A range holds a first number and a count, so 5 with count 3 ends at 5 + 3 - 1 = 7.
  const Case cases[] = {
      {testing::PrintToString(serial_of(-12)), "-12"},
      {testing::PrintToString(*serial_of_value(2.5)), "2.5"},
      {testing::PrintToString(*serial_of_value(1234567.001)), "1234567.001"},
      {testing::PrintToString(NumberRange{serial_of(5), 1}), "5"},
      {testing::PrintToString(NumberRange{serial_of(5), 3}), "5-7"},
      {testing::PrintToString(NumberRange{serial_of(5), 0}), "5 (none)"},
      {testing::PrintToString(Duplicate{serial_of(7), {"7.jpg", "007.jpg"}}), "7: 7.jpg, 007.jpg"},
      {testing::PrintToString(RunCheck::Outcome::too_many), "too_many"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.want);
}

}  // namespace
}  // namespace qvn
