/*
 * Walks the characters that fit, remembering the latest place where a break is allowed, and falls
 * back to a cut at the full width when there is none. Lengths and widths come from the UTF-8
 * helpers, so a cut never splits a character.
 */
#include "text/line_break.h"

#include <algorithm>
#include <array>
#include <span>

#include "text/utf8.h"

namespace qvn {
namespace {

// Punctuation that must not begin a line, and brackets that must not end one.
constexpr std::array<std::string_view, 36> kNoStart{
    "、", "。", "，", "．", "）", "」", "』", "】", "ー", "ぁ", "ぃ", "ぅ",
    "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ",
    "ャ", "ュ", "ョ", ")",  "]",  "}",  ".",  ",",  ":",  ";",  "!",  "?"};
constexpr std::array<std::string_view, 7> kNoEnd{"（", "「", "『", "【", "(", "[", "{"};

bool one_of(std::string_view c, std::span<const std::string_view> set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

}  // namespace

LineBreak break_within(std::string_view text, std::size_t columns) {
  const std::size_t fits = bytes_within_width(text, columns);
  if (fits == text.size()) return {fits, fits};
  if (fits == 0) {  // not even one character fits: it takes a line of its own
    const std::size_t length = utf8_at(text, 0).length;
    return {length, length};
  }
  LineBreak best{0, 0};
  std::string_view before;
  // The character starting at `fits` is looked at too, since the line may end just before it: "ab
  // cd" in 2 columns gives {2, 3}, dropping the blank.
  for (std::size_t i = 0; i <= fits && i < text.size();) {
    const std::size_t length = utf8_at(text, i).length;
    const std::string_view c = text.substr(i, length);
    if (c == " " && i > 0) {
      best = {i, i + 1};
    } else if (!before.empty() && before != " " &&
               (display_width(before) == 2 || display_width(c) == 2) && !one_of(c, kNoStart) &&
               !one_of(before, kNoEnd)) {
      best = {i, i};
    }
    before = c;
    i += length;
  }
  // A leading blank is never taken as a break, so an end of 0 means none was found.
  if (best.end == 0) return {fits, fits};
  return best;
}

}  // namespace qvn
