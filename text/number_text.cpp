/*
 * Writes a number by expanding it to its exact decimal digits, rounding those to the style's
 * significant digits, and laying them out with or without an exponent. The float and double forms
 * share this path and differ only in their Style. Rounding works on exact digits, so a half goes
 * away from zero instead of to the even digit.
 */
#include "text/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/number_read.h"

namespace qvn {
namespace {

// Wide enough for the exact decimal expansion of any binary32 value (at most 112 significant
// digits) and of any binary64 value (at most 767).
constexpr int kExactSingle = 120;
constexpr int kExactDouble = 780;
// Whole numbers below this are written from their integer digits, which are exact.
constexpr double kExactWhole = 9007199254740992.0;  // 2^53

// The digits have this form only after round_decimal has stripped them; exact_decimal still hands
// zero over as "0" and 1250 as "1250" with exponent 3.
struct Decimal {
  std::string digits;  // significant digits, no trailing zeros; empty for zero
  int exponent = 0;    // power of ten of the first digit
};

Decimal exact_decimal(double magnitude, int exact_digits) {
  Decimal d;
  if (magnitude < kExactWhole && magnitude == std::floor(magnitude)) {
    std::array<char, 24> buf{};
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::uint64_t>(magnitude));
    d.digits.assign(buf.data(), r.ptr);
    d.exponent = static_cast<int>(d.digits.size()) - 1;
    return d;
  }
  // The extra 16 bytes hold the first digit, the point and the exponent, and leave zero bytes
  // behind the text. atoi below relies on one of those to end the number.
  std::array<char, kExactDouble + 16> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                               std::chars_format::scientific, exact_digits);
  const std::string_view text(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
  const std::size_t e = text.find('e');
  d.digits.push_back(text[0]);
  d.digits.append(text.substr(2, e - 2));
  d.exponent = std::atoi(text.substr(e + 1).data());
  return d;
}

// Keeps `significant` digits, rounding up when the first dropped digit is 5 or more.
Decimal round_decimal(Decimal d, std::size_t significant) {
  if (d.digits.size() > significant) {
    const bool up = d.digits[significant] >= '5';
    d.digits.resize(significant);
    std::size_t i = significant;
    while (up && i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    // All kept digits were nines: 999999.5 at 6 digits turns into "000000", then "100000" with the
    // exponent raised from 5 to 6. Trailing zeros go afterwards, leaving "1".
    if (up && i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    } else if (up) {
      ++d.digits[i - 1];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

struct Style {
  std::size_t significant;
  int exact_digits;
  char exponent_letter;
  int min_exponent_digits;
};

// Pads short exponents but never cuts long ones: -7 with two digits gives "E-07".
void append_exponent(std::string& out, int exponent, const Style& style) {
  out.push_back(style.exponent_letter);
  out.push_back(exponent < 0 ? '-' : '+');
  const std::string magnitude = std::to_string(std::abs(exponent));
  out.append(static_cast<std::size_t>(
                 std::max(0, style.min_exponent_digits - static_cast<int>(magnitude.size()))),
             '0');
  out.append(magnitude);
}

void append_digits(std::string& out, const Decimal& d, const Style& style) {
  const int count = static_cast<int>(d.digits.size());
  const int limit = static_cast<int>(style.significant);
  // The whole part fits the digit limit. Zeros stripped earlier are put back: "12" with exponent 2
  // is written as 120.
  if (d.exponent >= 0 && d.exponent < limit) {
    const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
    out.append(d.digits.substr(0, whole));
    if (d.digits.size() < whole) out.append(whole - d.digits.size(), '0');
    if (d.digits.size() > whole) out.append(".").append(d.digits.substr(whole));
  } else if (d.exponent < 0 && -d.exponent + count - 2 < limit) {
    out.push_back('.');
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out.append(d.digits);
  } else {
    out.push_back(d.digits[0]);
    if (count > 1) out.append(".").append(d.digits.substr(1));
    append_exponent(out, d.exponent, style);
  }
}

void append_text(std::string& out, double value, const Style& style) {
  // Minus zero is not below 0, so it gets a blank and is written like plain zero.
  out.push_back(value < 0 ? '-' : ' ');
  const Decimal d =
      round_decimal(exact_decimal(std::fabs(value), style.exact_digits), style.significant);
  if (d.digits.empty()) {
    out.push_back('0');
  } else {
    append_digits(out, d, style);
  }
  out.push_back(' ');
}

// Takes off at most one blank at each end, which is all append_text puts there; a minus sign
// stays.
std::string strip_blanks(std::string text) {
  if (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

// Widening to double is exact, so the digits are those of the binary32 value: 0.1f expands to
// 0.10000000149... and rounds to ".1".
void append_number_text(std::string& out, float value) {
  append_text(out, static_cast<double>(value), Style{6, kExactSingle, 'E', 2});
}

void append_number_text(std::string& out, double value) {
  append_text(out, value, Style{15, kExactDouble, 'D', 3});
}

std::string number_text(float value) {
  std::string out;
  append_number_text(out, value);
  return out;
}

std::string number_text(double value) {
  std::string out;
  append_number_text(out, value);
  return out;
}

std::string plain_number_text(float value) {
  return strip_blanks(number_text(value));
}

}  // namespace qvn
