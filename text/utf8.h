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

// How many bytes at the end of `utf8` begin a character whose last bytes have not come yet.
std::size_t incomplete_tail(std::string_view utf8);

// The columns `text` takes on a terminal: two for an East Asian wide or full-width character
// (a kanji, kana, full-width punctuation), one for any other; a bad byte counts as one.
std::size_t display_width(std::string_view text);

// The longest beginning of `text` that takes at most `columns`, cut between characters.
std::size_t bytes_within_width(std::string_view text, std::size_t columns);

}  // namespace qvn
