#include "check/serial_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

#include "text/number_read.h"
#include "text/number_text.h"

namespace qvn {

SerialNumber serial_of(std::int64_t whole) {
  SerialNumber n;
  n.whole = whole;
  return n;
}

SerialNumber serial_of_value(double value) {
  const auto limit = static_cast<double>(kLargestExactInBinary64);
  if (value == std::floor(value) && std::fabs(value) <= limit) {
    return serial_of(static_cast<std::int64_t>(value));
  }
  SerialNumber n;
  n.value = value;
  n.in_binary64 = true;
  return n;
}

SerialNumber serial_plus(SerialNumber number, std::uint64_t steps) {
  if (number.in_binary64) return serial_of_value(number.value + static_cast<double>(steps));
  return serial_of(static_cast<std::int64_t>(static_cast<std::uint64_t>(number.whole) + steps));
}

double serial_value(SerialNumber number) {
  return number.in_binary64 ? number.value : static_cast<double>(number.whole);
}

void append_serial_text(std::string& out, SerialNumber number) {
  if (number.in_binary64) {
    const float single = to_single(number.value);
    // Beyond binary32 the value keeps its binary64 text rather than turning into infinity.
    if (std::isinf(single)) {
      append_number_text(out, number.value);
    } else {
      append_number_text(out, single);
    }
    return;
  }
  out.push_back(number.whole < 0 ? '-' : ' ');
  const std::uint64_t magnitude = number.whole < 0 ? 0 - static_cast<std::uint64_t>(number.whole)
                                                   : static_cast<std::uint64_t>(number.whole);
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
  out.append(buf.data(), r.ptr);
  out.push_back(' ');
}

std::string plain_serial_text(SerialNumber number) {
  std::string out;
  append_serial_text(out, number);
  out.pop_back();
  if (out.front() == ' ') out.erase(0, 1);
  return out;
}

void PrintTo(const SerialNumber& number, std::ostream* os) {
  *os << plain_serial_text(number);
}

}  // namespace qvn
