// Reading numbers out of text the way the program's users type them; depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvn {

struct NumberRead {
  double value = 0;           // ±infinity when out_of_range
  std::size_t end = 0;        // bytes used from the start of the text, leading blanks included
  bool is_number = false;     // the text, after its leading blanks, began with a number
  bool out_of_range = false;  // the number is beyond what binary64 holds
};

// Skips leading blanks, then reads the longest number that starts there: decimal with optional
// sign, point and E/D exponent, or &H hexadecimal / &O octal, and one type suffix (% & ! #).
// Text that does not begin with a number reads as 0; the number stops at the first blank.
NumberRead read_number(std::string_view text);

// The binary32 value nearest to a binary64 one, as storing it rounds: ±infinity beyond the
// binary32 range (a plain conversion of such a value is undefined behaviour in C++).
float to_single(double value);

// Nearest whole number with halves away from zero, held within [lo, hi].
std::int64_t whole_number(double value, std::int64_t lo, std::int64_t hi);

}  // namespace qvn
