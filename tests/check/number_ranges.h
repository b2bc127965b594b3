// Ranges of numbers written shortly in the tables of the check's tests.
#pragma once

#include <cstdint>

#include "check/run_check.h"

namespace qvn::test {

// Whole values become whole numbers and fractions their shortest decimals, as serial_of_value
// makes them.
inline NumberRange range(double first, std::uint64_t count) {
  return NumberRange{*serial_of_value(first), count};
}

}  // namespace qvn::test
