// Walking code page 932 (Shift-JIS) text by whole characters; depends on nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace qvn {

// 0x81-0x9F and 0xE0-0xFC begin a double-byte character; its second byte may be 0x5C ("\").
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The length of `text` up to and including its last `separator` character, reading whole
// characters so that a trail byte equal to the separator never counts; 0 when there is none.
std::size_t through_last_separator(std::string_view text, char separator);

}  // namespace qvn
