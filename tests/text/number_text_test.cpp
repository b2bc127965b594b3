/*
 * Fixes the exact text of numbers in both precisions, blanks included. number_text keeps a place
 * for the sign in front and a blank behind, while plain_number_text leaves both blanks out.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qvn {
namespace {

template <class T>
struct TextCase {
  // Its type selects the precision under test, so the same number can have two texts.
  T value;
  std::string want;
};

TEST(NumberText, SinglePrecision) {
  // Six digits are kept: 999999 prints in full, 1000000 needs an exponent. Rounding comes before
  // that choice, so 999999.7 becomes " 1E+06 ". Negative zero loses its sign.
  const TextCase<float> cases[] = {
      {3, " 3 "},
      {10, " 10 "},
      {-2, "-2 "},
      {0.5F, " .5 "},
      {-0.5F, "-.5 "},
      {0, " 0 "},
      {-0.0F, " 0 "},
      {7, " 7 "},
      {1.5F, " 1.5 "},
      {12.5F, " 12.5 "},
      {0.025F, " .025 "},
      {999999, " 999999 "},
      {1000000, " 1E+06 "},
      {1234567, " 1.23457E+06 "},
      {2000000, " 2E+06 "},
      {1e-7F, " 1E-07 "},
      {1e-6F, " .000001 "},
      {999999.7F, " 1E+06 "},
      {static_cast<float>(16777217), " 1.67772E+07 "},
      // Exact in binary32, so the dropped 5 is a real half and rounds up.
      {1234565, " 1.23457E+06 "},
      {1234564, " 1.23456E+06 "},
      {3.0e38F, " 3E+38 "},
      {1.4e-45F, " 1.4013E-45 "},
      {0.1F, " .1 "},
      {123456.5F, " 123457 "},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.want) << c.value;
}

TEST(NumberText, DoublePrecision) {
  // Fifteen digits are kept, and the exponent is written with D and three digits: 1e15 has sixteen
  // digits and becomes " 1D+015 ".
  const TextCase<double> cases[] = {
      {3, " 3 "},
      {12, " 12 "},
      {0.5, " .5 "},
      {-2, "-2 "},
      {0, " 0 "},
      {123456789012345.0, " 123456789012345 "},
      {1e15, " 1D+015 "},
      {1234567890123456.0, " 1.23456789012346D+015 "},
      {0.1, " .1 "},
      {1e-20, " 1D-020 "},
      {1.5e300, " 1.5D+300 "},
      // Exact in binary64 with a 5 as the first dropped digit: a real half, rounded up.
      {1234567890123445.0, " 1.23456789012345D+015 "},
      {0.5 + 0x1p-40, " .500000000000909 "},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.want) << c.value;
}

TEST(NumberText, PlainTextHasNoBlanks) {
  EXPECT_EQ(plain_number_text(5), "5");
  EXPECT_EQ(plain_number_text(12), "12");
  // The zero before the point is dropped here too, and a minus sign stays.
  EXPECT_EQ(plain_number_text(0.5F), ".5");
  EXPECT_EQ(plain_number_text(-2), "-2");
  EXPECT_EQ(plain_number_text(0), "0");
}

}  // namespace
}  // namespace qvn
