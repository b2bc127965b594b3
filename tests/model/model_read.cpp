/*
 * Reads the number at the front of a text, as a double or as an exact decimal. spell first sorts
 * the characters into a Spelled without judging their size, and binary64_of turns those parts into
 * a double. read_value sends plain whole numbers straight to whole_of_digits and the rest through
 * the double and shortest_decimal. Text that begins no number reads as zero, and whatever follows
 * the number is ignored.
 */
#include "tests/model/model_read.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace qvn::model {
namespace {

constexpr double kExactLimit = 9007199254740992.0;  // 2^53
constexpr int kKeptDigits = 28;

bool digit(char c) {
  return c >= '0' && c <= '9';
}

int radix_digit(char c) {
  if (digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above either base, so the digit loop in spell_radix ends here.
  return 99;
}

// A number's parts as the text spells them.
struct Spelled {
  bool is_number = false;
  bool negative = false;
  bool radix = false;
  Wide radix_value = 0;  // saturated just past 2^64
  std::string whole_digits;
  std::string fraction_digits;
  bool has_point = false;
  bool has_exponent = false;
  long exponent = 0;
};

char at(std::string_view t, std::size_t i) {
  return i < t.size() ? t[i] : '\0';
}

void spell_radix(std::string_view t, std::size_t i, Spelled& s) {
  const char letter = at(t, i + 1);
  const int base = (letter == 'H' || letter == 'h') ? 16 : (letter == 'O' || letter == 'o') ? 8 : 0;
  if (base == 0) return;
  s.is_number = s.radix = true;
  const Wide cap = (Wide{1} << 64) + 1;
  for (i += 2; i < t.size() && radix_digit(t[i]) < base; ++i) {
    s.radix_value = s.radix_value * base + radix_digit(t[i]);
    // Stops long input from overflowing Wide, while the value stays too large for read_value.
    if (s.radix_value > cap) s.radix_value = cap;
  }
}

void spell_decimal(std::string_view t, std::size_t i, Spelled& s) {
  const char c = at(t, i);
  const bool sign = c == '+' || c == '-';
  const char next = at(t, i + 1);
  // A sign and a point are enough to begin a number, so "-." counts as one without digits and
  // reads as zero, but "." alone does not.
  const bool begins =
      digit(c) || (sign && (digit(next) || next == '.')) || (c == '.' && digit(next));
  if (!begins) return;
  s.is_number = true;
  if (sign) s.negative = t[i++] == '-';
  for (; i < t.size() && digit(t[i]); ++i) s.whole_digits.push_back(t[i]);
  if (at(t, i) == '.') {
    s.has_point = true;
    for (++i; i < t.size() && digit(t[i]); ++i) s.fraction_digits.push_back(t[i]);
  }
  const char e = at(t, i);
  if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return;
  s.has_exponent = true;
  ++i;
  bool negative_exponent = false;
  if (at(t, i) == '+' || at(t, i) == '-') negative_exponent = t[i++] == '-';
  for (; i < t.size() && digit(t[i]); ++i) {
    // Further digits are still consumed but no longer counted; the exponent is by then far outside
    // a double's range.
    if (s.exponent < 1000000) s.exponent = s.exponent * 10 + (t[i] - '0');
  }
  if (negative_exponent) s.exponent = -s.exponent;
}

Spelled spell(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  Spelled s;
  if (i == t.size()) return s;
  if (t[i] == '&') {
    spell_radix(t, i, s);
  } else {
    spell_decimal(t, i, s);
  }
  return s;
}

double binary64_of(const Spelled& s) {
  if (!s.is_number) return 0;
  if (s.radix) return static_cast<double>(s.radix_value);
  std::string all = s.whole_digits + s.fraction_digits;
  // The point is folded into the power: 1.25E3 becomes 125 with power 3 - 2 = 1.
  long power = s.exponent - static_cast<long>(s.fraction_digits.size());
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return s.negative ? -0.0 : 0.0;
  all.erase(0, first);
  if (all.size() > kKeptDigits) {
    // Digits past the limit are cut, not rounded, and each one raises the power to keep the
    // magnitude.
    power += static_cast<long>(all.size() - kKeptDigits);
    all.resize(kKeptDigits);
  }
  const std::string text = all + "e" + std::to_string(power);
  // The text holds no point, so the locale cannot change the result; overflow gives infinity,
  // which read_value reports as too large.
  const double magnitude = std::strtod(text.c_str(), nullptr);
  return s.negative ? -magnitude : magnitude;
}

}  // namespace

double read_binary64(std::string_view text) {
  return binary64_of(spell(text));
}

Value read_value(std::string_view text) {
  const Spelled s = spell(text);
  // Plain digits keep the full 64-bit range: 123456789012345678 stays exact, but with a point
  // after it the number passes through a double and is refused as above 2^53.
  if (s.is_number && !s.radix && !s.has_point && !s.has_exponent) {
    const auto whole = whole_of_digits(s.whole_digits, s.negative);
    if (!whole) return Value{true, {}};
    return Value{false, Decimal{*whole, 0}};
  }
  const double v = binary64_of(s);
  if (!std::isfinite(v) || std::fabs(v) > kExactLimit) return Value{true, {}};
  const auto d = shortest_decimal(v);
  if (!d) return Value{true, {}};
  return Value{false, *d};
}

}  // namespace qvn::model
