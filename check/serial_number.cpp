/*
 * Converts between integers, binary64 values, scaled decimals and text, keeping each number as an
 * integer and a count of decimals. Values enter through serial_of_value, which sends fractions
 * through shortest_decimal and serial_of_decimal, so equal numbers end up with equal fields.
 * Arithmetic then stays in integers, using a table of powers of ten. Going back to binary64 or
 * text starts from the digits of the magnitude, with the sign put on separately.
 */
#include "check/serial_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

#include "text/number_read.h"
#include "text/number_text.h"

namespace qvn {
namespace {

// 10^0 to 10^18, the powers a 64-bit integer holds.
constexpr std::array<std::uint64_t, kMostDecimals + 1> kPowersOfTen = [] {
  // The last multiplication leaves 10^19 in p, which still fits an unsigned 64-bit integer.
  std::array<std::uint64_t, kMostDecimals + 1> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// The digits of a 64-bit integer's magnitude.
std::string_view magnitude_digits(std::int64_t n, std::array<char, 24>& buf) {
  // Negating in unsigned arithmetic also covers the lowest value, -2^63, whose magnitude has no
  // signed 64-bit form.
  const std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
  return {buf.data(), static_cast<std::size_t>(r.ptr - buf.data())};
}

// The shortest decimal that reads back as `value`, a finite fraction: its digits as an integer
// and the count of them after the point. Binary64 needs at most 17 digits, which fit.
SerialNumber shortest_decimal(double value) {
  std::array<char, 32> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                               std::chars_format::scientific);
  const std::string_view text(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
  // For 0.00125 the text is 1.25e-03: digits becomes 125, count 3 and exponent -3, so the decimals
  // are 3 - 1 + 3 = 5.
  const std::size_t e = text.find('e');
  std::int64_t digits = 0;
  int count = 0;
  for (const char c : text.substr(0, e)) {
    if (c == '.') continue;
    digits = digits * 10 + (c - '0');
    ++count;
  }
  int exponent = 0;
  const std::string_view power = text.substr(e + 1);
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                  exponent);
  return serial_of_decimal(value < 0 ? -digits : digits, count - 1 - exponent);
}

}  // namespace

SerialNumber serial_of(std::int64_t whole) {
  SerialNumber n;
  n.scaled = whole;
  return n;
}

SerialNumber serial_of_decimal(std::int64_t scaled, int decimals) {
  // Stopping at 0 decimals keeps the zeros of a whole number: 1200 with 1 decimal becomes 120, not
  // 12.
  while (decimals > 0 && scaled % 10 == 0) {
    scaled /= 10;
    --decimals;
  }
  SerialNumber n;
  n.scaled = scaled;
  n.decimals = decimals;
  return n;
}

std::optional<SerialNumber> serial_of_value(double value) {
  // 2^63: the first whole value beyond a signed 64-bit integer.
  constexpr double kBeyond = 9223372036854775808.0;
  if (!std::isfinite(value)) return std::nullopt;
  // Fractions need no range check, since binary64 values from 2^52 up are all whole. A tiny one
  // can have more than kMostDecimals decimals, too many for decimal_unit.
  if (value != std::floor(value)) return shortest_decimal(value);
  if (value >= kBeyond || value < -kBeyond) return std::nullopt;
  return serial_of(static_cast<std::int64_t>(value));
}

SerialNumber serial_plus(SerialNumber number, std::uint64_t steps) {
  // 2.5 plus 3 steps is 25 + 3 * 10 = 55, or 5.5. A fraction's last digit never becomes 0 this
  // way, so the result needs no trimming.
  const auto step = static_cast<std::uint64_t>(decimal_unit(number.decimals));
  number.scaled =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(number.scaled) + steps * step);
  return number;
}

std::int64_t decimal_unit(int decimals) {
  return static_cast<std::int64_t>(kPowersOfTen[static_cast<std::size_t>(decimals)]);
}

std::optional<std::int64_t> scaled_by(std::int64_t n, int decimals) {
  std::int64_t scaled = 0;
  // The decimals are tested first because decimal_unit indexes its table unchecked.
  if (decimals > kMostDecimals || __builtin_mul_overflow(n, decimal_unit(decimals), &scaled)) {
    return std::nullopt;
  }
  return scaled;
}

double serial_value(SerialNumber number) {
  // A fraction is parsed from text such as 25e-1 so that it is rounded once; converting a large
  // scaled and then dividing could round twice.
  if (number.decimals == 0) return static_cast<double>(number.scaled);
  std::array<char, 24> digits{};
  std::string text(number.scaled < 0 ? "-" : "");
  text.append(magnitude_digits(number.scaled, digits)).append("e-");
  text.append(std::to_string(number.decimals));
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void append_serial_text(std::string& out, SerialNumber number) {
  if (number.decimals > 0) {
    append_number_text(out, to_single(serial_value(number)));
    return;
  }
  out.push_back(number.scaled < 0 ? '-' : ' ');
  std::array<char, 24> digits{};
  out.append(magnitude_digits(number.scaled, digits));
  out.push_back(' ');
}

std::string plain_serial_text(SerialNumber number) {
  std::array<char, 24> buf{};
  std::string digits(magnitude_digits(number.scaled, buf));
  const auto decimals = static_cast<std::size_t>(number.decimals);
  if (decimals > 0) {
    // 0.5, not .5: a point alone before the digits is easy to miss.
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    // With scaled 5 and 3 decimals, the padded digits are 0005 and the point makes them 0.005.
    digits.insert(digits.size() - decimals, 1, '.');
  }
  return (number.scaled < 0 ? "-" : "") + digits;
}

void PrintTo(const SerialNumber& number, std::ostream* os) {
  *os << plain_serial_text(number);
}

}  // namespace qvn
