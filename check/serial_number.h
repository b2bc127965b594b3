// A serial number held exactly, and its text in reports and listings; needs only text/.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace qvn {

// Whole numbers are held as 64-bit integers, so neighbours never merge however large they are.
// Only the position rule can read a fraction; it is held as the decimal that its binary64 value
// reads back from at the fewest digits (2.001, not 2.00099999999999988987), so that a run of
// fractions is walked in exact decimal steps.
struct SerialNumber {
  // Declared so that a brace list of two numbers cannot fill these fields by mistake.
  SerialNumber() = default;
  std::int64_t scaled = 0;  // the number times 10^decimals
  int decimals = 0;         // 0 for a whole number; a fraction's scaled ends in no 0
  friend bool operator==(const SerialNumber&, const SerialNumber&) = default;
};

// From here on binary64 cannot tell neighbouring whole numbers apart.
inline constexpr std::int64_t kLargestExactInBinary64 = std::int64_t{1} << 53;
// The most decimals a 64-bit integer leaves room for beside a whole step of 10^decimals.
inline constexpr int kMostDecimals = 18;

SerialNumber serial_of(std::int64_t whole);
// scaled / 10^decimals, trailing zeros of the decimals dropped (25 and 1 give 2.5).
SerialNumber serial_of_decimal(std::int64_t scaled, int decimals);
// A binary64 value: a whole one becomes a whole number, a fraction its shortest decimal; none
// beyond what a 64-bit integer holds, or for infinities and NaN.
std::optional<SerialNumber> serial_of_value(double value);
// `number` + `steps` whole steps, exactly (no overflow checks: callers stay in range, and a
// fraction has at most kMostDecimals).
SerialNumber serial_plus(SerialNumber number, std::uint64_t steps);
// 10^decimals, for decimals up to kMostDecimals: one whole step among numbers so scaled.
std::int64_t decimal_unit(int decimals);
// `n` * 10^decimals; none where that does not fit a 64-bit integer.
std::optional<std::int64_t> scaled_by(std::int64_t n, int decimals);
// The number in binary64, correctly rounded (exact for whole numbers within ±2^53).
double serial_value(SerialNumber number);

// A whole number with all its digits (" 1234567 ", "-2 "), a fraction as the number text of its
// single-precision value (" 1.5 ", " .001 "), each with its sign position and trailing blank.
void append_serial_text(std::string& out, SerialNumber number);
// Every digit, with no blanks, a fraction as its exact decimal: "1234567", "-2", "0.5",
// "99998.9999".
std::string plain_serial_text(SerialNumber number);

// As plain_serial_text, so that a test's failure shows the number.
void PrintTo(const SerialNumber& number, std::ostream* os);

}  // namespace qvn
