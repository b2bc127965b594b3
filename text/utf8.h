// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF); depends on
// nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace qvn {

// The UTF-8 sequence at `i`: its length when well-formed; otherwise how many bytes it took before
// it went wrong (at least one), which together stand for one U+FFFD.
struct Utf8Sequence {
  std::size_t length;
  bool valid;
};

Utf8Sequence utf8_at(std::string_view s, std::size_t i);

bool is_utf8(std::string_view bytes);

}  // namespace qvn
