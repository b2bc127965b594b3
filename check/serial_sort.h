// Sorting serial numbers in ascending order, serving the window system as it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "check/pacer.h"

namespace qvn {

// A radix sort on the numbers' bit patterns: linear in the count, with a tick per element.
void sort_serials(std::vector<std::int64_t>& serials, Pacer& pacer);

}  // namespace qvn
