#include "check/serial_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "check/run_check.h"

namespace qvn {
namespace {

TEST(SerialText, WholeNumbersKeepAllTheirDigits) {
  struct Case {
    SerialNumber number;
    std::string want;
  };
  const Case cases[] = {
      {serial_of(7), " 7 "},
      {serial_of(0), " 0 "},
      {serial_of(-1), "-1 "},
      {serial_of_value(1.5), " 1.5 "},
      {serial_of(999999), " 999999 "},
      {serial_of(1234567), " 1234567 "},
      {serial_of(20240101), " 20240101 "},
      {serial_of_value(12345678901.0), " 12345678901 "},
      {serial_of_value(9007199254740991.0), " 9007199254740991 "},
      {serial_of(9007199254740993), " 9007199254740993 "},
      {serial_of(999999999999999999), " 999999999999999999 "},
      {serial_of(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808 "},
      {serial_of_value(1000000.5), " 1E+06 "},
      {serial_of_value(0.1), " .1 "},
      {serial_of_value(1e300), " 1D+300 "},
  };
  for (const Case& c : cases) {
    std::string out;
    append_serial_text(out, c.number);
    EXPECT_EQ(out, c.want) << c.want;
  }
  EXPECT_EQ(plain_serial_text(serial_of(-42)), "-42");
  EXPECT_EQ(plain_serial_text(serial_of_value(0.5)), ".5");
  EXPECT_EQ(plain_serial_text(serial_of(100000000000000001)), "100000000000000001");
}

TEST(SerialNumber, WholeValuesWithinBinary64BecomeWholeNumbers) {
  EXPECT_EQ(serial_of_value(3.0), serial_of(3));
  EXPECT_EQ(serial_of_value(-0.0), serial_of(0));
  EXPECT_EQ(serial_of_value(9007199254740992.0), serial_of(9007199254740992));
  EXPECT_TRUE(serial_of_value(18014398509481984.0).in_binary64);  // 2^54: not exact as a number
  EXPECT_EQ(serial_plus(serial_of_value(0.5), 2), serial_of_value(2.5));
  EXPECT_EQ(serial_plus(serial_of(9007199254740992), 1), serial_of(9007199254740993));
}

TEST(SerialNumber, ValuesPrintAsNumbersInTestFailures) {
  struct Case {
    std::string printed;
    std::string want;
  };
  const Case cases[] = {
      {testing::PrintToString(serial_of(-12)), "-12"},
      {testing::PrintToString(serial_of_value(2.5)), "2.5"},
      {testing::PrintToString(NumberRange{serial_of(5), 1}), "5"},
      {testing::PrintToString(NumberRange{serial_of(5), 3}), "5-7"},
      {testing::PrintToString(NumberRange{serial_of(5), 0}), "5 (none)"},
      {testing::PrintToString(Duplicate{serial_of(7), {"7.jpg", "007.jpg"}}), "7: 7.jpg, 007.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.want);
}

}  // namespace
}  // namespace qvn
