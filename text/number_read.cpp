/*
 * Turns typed text into a binary64 value and narrows such values to smaller types. After the
 * blanks, the first character picks the radix or the decimal reader, and both end in finish. The
 * decimal reader gathers digits and a power of ten first and converts them in one step, so that
 * the value is not rounded digit by digit.
 */
#include "text/number_read.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace qvn {
namespace {

// Beyond 28 significant digits the rest only scale the value.
constexpr std::size_t kKeptDigits = 28;
// Far past any binary64 exponent, small enough that the sum with the digit count cannot overflow.
constexpr int kExponentCap = 100000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool at(std::string_view t, std::size_t i, auto pred) {
  return i < t.size() && pred(t[i]);
}

// Needs `i` inside the text. A sign with a bare point after it is enough, so "-." reads as zero,
// while "." alone is no number.
bool begins_decimal(std::string_view t, std::size_t i) {
  auto point = [](char c) { return c == '.'; };
  if (is_digit(t[i])) return true;
  if (t[i] == '+' || t[i] == '-') return at(t, i + 1, is_digit) || at(t, i + 1, point);
  return t[i] == '.' && at(t, i + 1, is_digit);
}

std::size_t skip_type_suffix(std::string_view t, std::size_t i) {
  if (i < t.size() && (t[i] == '%' || t[i] == '&' || t[i] == '!' || t[i] == '#')) return i + 1;
  return i;
}

// 99 lies above either base, so one comparison in read_radix stops at a foreign character as well
// as at an 8 in octal.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Only overflow is flagged; a number too small for binary64 comes out as a plain zero.
NumberRead finish(double value, std::size_t end) {
  NumberRead r;
  r.value = value;
  r.end = end;
  r.is_number = true;
  r.out_of_range = std::isinf(value);
  return r;
}

// Starts at the "&". "&H1F%" gives 1 * 16 + 15 = 31 with end 5, and "&H" without digits is still a
// number, 0. Summing in a double lets a long run of digits grow to infinity instead of wrapping.
NumberRead read_radix(std::string_view t, std::size_t i) {
  const char letter = i + 1 < t.size() ? t[i + 1] : '\0';
  int base = 0;
  if (letter == 'H' || letter == 'h') base = 16;
  if (letter == 'O' || letter == 'o') base = 8;
  if (base == 0) return NumberRead{0, i, false, false};
  i += 2;
  double value = 0;
  for (; i < t.size() && digit_value(t[i]) < base; ++i) value = value * base + digit_value(t[i]);
  return finish(value, skip_type_suffix(t, i));
}

// The digits of a decimal number as significant digits and a power of ten.
struct Mantissa {
  std::string digits;
  int exponent = 0;
  // Leading zeros are not stored, but after the point they still lower the exponent: "0.025"
  // becomes "25" and -3. Past the kept digits, a dropped digit before the point raises the
  // exponent and one after it changes nothing.
  void add(char c, bool after_point) {
    if (digits.empty() && c == '0') {
      exponent -= after_point ? 1 : 0;
    } else if (digits.size() < kKeptDigits) {
      digits.push_back(c);
      exponent -= after_point ? 1 : 0;
    } else {
      exponent += after_point ? 0 : 1;
    }
  }
};

// The letter is used up even when no digits follow, so "2E" reads as 2 with end 2.
std::size_t read_exponent(std::string_view t, std::size_t i, int& exponent) {
  const char c = t[i];
  if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return i;
  ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int e = 0;
  for (; i < t.size() && is_digit(t[i]); ++i) e = std::min(e * 10 + (t[i] - '0'), kExponentCap);
  exponent = negative ? -e : e;
  return i;
}

double to_binary64(const Mantissa& m, int exponent) {
  if (m.digits.empty()) return 0;
  const int power = m.exponent + exponent;
  std::string text = m.digits + "e" + std::to_string(power);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars gives the same error for too large and too small, so the place of the leading digit
  // decides: 1E400 has magnitude 401 and becomes infinity, 1E-400 has -399 and becomes 0.
  if (ec == std::errc::result_out_of_range) {
    const int magnitude = power + static_cast<int>(m.digits.size());
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

NumberRead read_decimal(std::string_view t, std::size_t i) {
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  Mantissa m;
  for (; i < t.size() && is_digit(t[i]); ++i) m.add(t[i], false);
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && is_digit(t[i]); ++i) m.add(t[i], true);
  }
  int exponent = 0;
  if (i < t.size()) i = read_exponent(t, i, exponent);
  const double magnitude = to_binary64(m, exponent);
  return finish(negative ? -magnitude : magnitude, skip_type_suffix(t, i));
}

}  // namespace

NumberRead read_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return NumberRead{0, i, false, false};
  if (text[i] == '&') return read_radix(text, i);
  if (!begins_decimal(text, i)) return NumberRead{0, i, false, false};
  return read_decimal(text, i);
}

float to_single(double value) {
  // Half a unit in the last place above the largest binary32 value rounds to infinity.
  constexpr double kOverflow = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  // The tie itself goes to infinity, as rounding half to even does here. NaN fails both tests and
  // reaches the cast.
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::int64_t whole_number(double value, std::int64_t lo, std::int64_t hi) {
  if (std::isnan(value)) return lo;
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  // Clamping comes before the cast, which is undefined for a value outside the integer's range.
  // The largest int64 becomes 2^63 as a double, which no longer fits, hence >= and not >.
  if (rounded <= static_cast<double>(lo)) return lo;
  if (rounded >= static_cast<double>(hi)) return hi;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace qvn
