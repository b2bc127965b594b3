// A serial number held exactly, and its text in reports and listings; needs only text/.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace qvn {

// Whole numbers are held as 64-bit integers, so neighbours never merge however large they are;
// only the position rule can read a fraction, and fractions are held in binary64.
struct SerialNumber {
  // Declared so that a brace list of two numbers cannot fill these fields by mistake.
  SerialNumber() = default;
  std::int64_t whole = 0;    // the number, unless in_binary64
  double value = 0;          // the number, when in_binary64
  bool in_binary64 = false;  // a fraction, or a position-rule value beyond 2^53
  friend bool operator==(const SerialNumber&, const SerialNumber&) = default;
};

// From here on binary64 cannot tell neighbouring whole numbers apart.
inline constexpr std::int64_t kLargestExactInBinary64 = std::int64_t{1} << 53;

SerialNumber serial_of(std::int64_t whole);
// A binary64 value: whole values within ±2^53 become whole serial numbers.
SerialNumber serial_of_value(double value);
// `number` + `steps`, the way the gap walk steps (no overflow checks: callers stay in range).
SerialNumber serial_plus(SerialNumber number, std::uint64_t steps);
// The number in binary64 (exact for fractions and for whole numbers within ±2^53).
double serial_value(SerialNumber number);

// A whole number with all its digits (" 1234567 ", "-2 "), every other value as the number text
// of its single-precision value, each with its sign position and trailing blank.
void append_serial_text(std::string& out, SerialNumber number);
// The same without blanks: "1234567", "-2", "1.5".
std::string plain_serial_text(SerialNumber number);

// As plain_serial_text, so that a test's failure shows the number.
void PrintTo(const SerialNumber& number, std::ostream* os);

}  // namespace qvn
