// Whether a text is all ASCII, the test every name passes before any conversion; depends on
// nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qvn {

inline bool is_ascii(std::string_view text) {
  // Eight bytes at a time: a folder's names all pass through here.
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    any |= word;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & kHighBits) == 0;
}

}  // namespace qvn
