// The model's numbers: exact decimals held as an integer and a count of decimals. Nothing here
// comes from the program's own number code; needs only the standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::model {

// Wide enough for any difference of two 64-bit integers times 10^20.
__extension__ using Wide = __int128;

// unscaled / 10^decimals; canonical: no trailing zero in unscaled while decimals > 0.
struct Decimal {
  std::int64_t unscaled = 0;
  int decimals = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A number an entry yields, or too_large when it cannot be held exactly.
struct Value {
  bool too_large = false;
  Decimal number;
};

// A run of ASCII digits (and an optional minus) as a whole number, none when it does not fit a
// signed 64-bit integer.
std::optional<std::int64_t> whole_of_digits(std::string_view digits, bool negative);

// The canonical form of unscaled / 10^decimals, none when unscaled does not fit 64 bits.
std::optional<Decimal> decimal_of(std::string_view unscaled_digits, bool negative, int decimals);

// The exact decimal of the shortest text that reads back as `value` (finite); none when its
// digits do not fit a signed 64-bit integer.
std::optional<Decimal> shortest_decimal(double value);

// x * 10^k when that fits a signed 64-bit integer.
std::optional<std::int64_t> scaled(std::int64_t x, int k);

// 10^k, capped at 10^20: every difference of two 64-bit integers is smaller.
Wide power_of_ten(int k);

// Decimal text of a whole number held wide, and of scaled / 10^decimals without trailing zeros.
std::string wide_text(Wide x);
std::string decimal_text(Wide scaled_value, int decimals);

}  // namespace qvn::model
