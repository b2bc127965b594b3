// Sorting serial numbers in ascending order, serving the window system as it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "check/pacer.h"

namespace qvn {

// A radix sort on the numbers' bit patterns: linear in the count, with a tick per element.
void sort_serials(std::vector<std::int64_t>& serials, Pacer& pacer);
// The same on unsigned keys, in place of a copy.
void sort_keys(std::vector<std::uint64_t>& keys, Pacer& pacer);

}  // namespace qvn
