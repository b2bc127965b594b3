// Where a line of text may be broken to fit a width: between words, and in Japanese, which
// leaves no blanks between its words, between characters, keeping closing punctuation off the
// start of a line and opening brackets off its end. Depends on nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace qvn {

struct LineBreak {
  std::size_t end;   // the bytes of `text` that stay on the line
  std::size_t next;  // where the next line begins (past a blank broken at)
};

// The break that keeps the most of `text` within `columns`; when none does, the characters that
// fit. A wide character takes two columns.
LineBreak break_within(std::string_view text, std::size_t columns);

}  // namespace qvn
