// Taking the serial number out of one file name under the chosen rule; needs only text/.
#pragma once

#include <optional>
#include <string_view>

namespace qvn {

enum class Rule { none, leading, trailing, position };

// The two positions of the position rule: the number's first byte counted from the start of the
// name, its last byte counted from the end (both 1-based, as typed, so possibly fractional).
struct Positions {
  float from = 0;
  float to = 0;
};

// The bytes the trailing scan never looks at: it starts at the fifth byte from the end.
inline constexpr std::size_t kTrailingSkip = 4;

// The serial number that a cp932 name carries, or none. Names beginning with "." carry none.
// Under the position rule every other name carries one (0 when its span holds no number).
std::optional<double> extract_serial(std::string_view name, Rule rule, Positions positions);

}  // namespace qvn
