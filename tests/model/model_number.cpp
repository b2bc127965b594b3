/*
 * Keeps decimals exact by calculating in 128-bit Wide and narrowing to 64 bits after a range
 * check. shortest_decimal takes a double apart through its shortest fixed text, decimal_of brings
 * the digits to canonical form, and whole_of_digits checks their range. In the other direction,
 * decimal_text places the point in the digits that wide_text writes.
 */
#include "tests/model/model_number.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace qvn::model {

std::optional<std::int64_t> whole_of_digits(std::string_view digits, bool negative) {
  Wide magnitude = 0;
  // A negative number may reach one further, so 9223372036854775808 passes only with a minus.
  // Checking after each digit also keeps magnitude from overflowing Wide on long input.
  const Wide limit = Wide{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
  for (const char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int64_t>(negative ? -magnitude : magnitude);
}

std::optional<Decimal> decimal_of(std::string_view unscaled_digits, bool negative, int decimals) {
  // Zeros go before the range check, so those that cancel cannot cause a refusal: 1500 with 2
  // decimals becomes 15 with 0.
  while (decimals > 0 && !unscaled_digits.empty() && unscaled_digits.back() == '0') {
    unscaled_digits.remove_suffix(1);
    --decimals;
  }
  const auto whole = whole_of_digits(unscaled_digits, negative);
  if (!whole) return std::nullopt;
  if (*whole == 0) return Decimal{0, 0};
  return Decimal{*whole, decimals};
}

std::optional<Decimal> shortest_decimal(double value) {
  char text[2048];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (r.ec != std::errc{}) return std::nullopt;
  std::string_view t(text, static_cast<std::size_t>(r.ptr - text));
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  std::string digits;
  int decimals = 0;
  bool after_point = false;
  for (const char c : t) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    digits.push_back(c);
    decimals += after_point ? 1 : 0;
  }
  // 0.05 gives the digits 005 and 2 decimals, hence 5 and 2; zero leaves no digits, which
  // whole_of_digits reads as 0.
  const std::size_t first = digits.find_first_not_of('0');
  return decimal_of(first == std::string::npos ? "" : std::string_view(digits).substr(first),
                    negative, decimals);
}

std::optional<std::int64_t> scaled(std::int64_t x, int k) {
  Wide w = x;
  const Wide hi = std::numeric_limits<std::int64_t>::max();
  const Wide lo = std::numeric_limits<std::int64_t>::min();
  for (int i = 0; i < k && w != 0; ++i) {
    w *= 10;
    if (w > hi || w < lo) return std::nullopt;
  }
  return static_cast<std::int64_t>(w);
}

Wide power_of_ten(int k) {
  Wide p = 1;
  for (int i = 0; i < k && i < 20; ++i) p *= 10;
  return p;
}

std::string wide_text(Wide x) {
  char digits[48];
  char* at = digits + sizeof digits;
  const bool negative = x < 0;
  do {
    // The remainder of a negative x is negative; flipping each digit avoids negating the lowest
    // Wide, which has no positive counterpart.
    const int d = static_cast<int>(x % 10);
    *--at = static_cast<char>('0' + (d < 0 ? -d : d));
    x /= 10;
  } while (x != 0);
  if (negative) *--at = '-';
  return {at, digits + sizeof digits};
}

std::string decimal_text(Wide scaled_value, int decimals) {
  const bool negative = scaled_value < 0;
  std::string digits = wide_text(negative ? -scaled_value : scaled_value);
  const auto places = static_cast<std::size_t>(decimals);
  if (places > 0) {
    // Keeps a digit before the point: 5 with 2 decimals becomes 005, then 0.05.
    if (digits.size() <= places) digits = std::string(places + 1 - digits.size(), '0') + digits;
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    digits = fraction.empty() ? whole : whole + "." + fraction;
  }
  return negative && digits != "0" ? std::string("-").append(digits) : digits;
}

}  // namespace qvn::model
