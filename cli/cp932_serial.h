// The serial number of a UTF-8 name under the rules that count bytes, counted as the window
// program counts them, in the name's code page 932 bytes. Needs only check/.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "check/extraction.h"

namespace qvn::cli {

// trailing and position; leading and frame read only runs of ASCII digits, the same bytes in
// UTF-8 and code page 932, whose double-byte characters hold no digit byte.
bool counts_bytes(Rule rule);

// The number read from a name's code page 932 form, its spans moved to the name itself through
// `starts` (where each byte's character begins there; see System::cp932_name), so that a span
// edge inside a double-byte character falls on that character's start.
std::optional<Extracted> serial_in_cp932(std::string_view cp932,
                                         const std::vector<std::size_t>& starts, Rule rule,
                                         Positions positions);

}  // namespace qvn::cli
