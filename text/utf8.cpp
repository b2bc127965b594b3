/*
 * Checks, measures and cuts UTF-8 text by stepping through it with utf8_at, whose length is at
 * least one, so the loops move on even over bad bytes. Measuring and cutting take their widths
 * from the same function and therefore agree. Only the search for an unfinished tail works
 * backwards, judging by the lead byte alone.
 */
#include "text/utf8.h"

#include <algorithm>
#include <array>

namespace qvn {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// East Asian Wide and Fullwidth, as terminals lay them out.
constexpr std::array<CodeRange, 11> kWide{{
    {0x1100, 0x115F},
    {0x2E80, 0x303E},
    {0x3041, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
}};

// Needs a valid sequence, as `length` picks the mask for the lead byte. E5 86 99 gives 5, then
// 0x146, then 0x5199.
char32_t code_point(std::string_view s, std::size_t i, std::size_t length) {
  constexpr std::array<unsigned, 5> kLeadBits{0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[i]) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3FU);
  return c;
}

std::size_t columns_of(std::string_view s, std::size_t i, const Utf8Sequence& seq) {
  if (!seq.valid) return 1;
  const char32_t c = code_point(s, i, seq.length);
  // Planes 2 and 3, which hold ideographs, lie past the end of the table.
  if (c >= 0x20000 && c <= 0x3FFFD) return 2;
  return std::any_of(kWide.begin(), kWide.end(),
                     [c](const CodeRange& r) { return c >= r.first && c <= r.last; })
             ? 2
             : 1;
}

}  // namespace

// Needs `i` inside the text.
Utf8Sequence utf8_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b < 0x80) return {1, true};
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return {k, false};
    const auto c = static_cast<unsigned char>(s[i + k]);
    // The offending byte is left out of the length, since it may begin a character: in E3 81 41
    // the first two bytes are bad and the "A" is still read.
    if (c < lo || c > hi) return {k, false};
    // Only the second byte can have a narrowed range; later ones take any continuation value.
    lo = 0x80;
    hi = 0xBF;
  }
  return {n, true};
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence seq = utf8_at(bytes, i);
    if (!seq.valid) return false;
    i += seq.length;
  }
  return true;
}

std::size_t incomplete_tail(std::string_view utf8) {
  // The longest character has 4 bytes, so an unfinished one has at most 3.
  const std::size_t look = std::min<std::size_t>(utf8.size(), 3);
  for (std::size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // Text ending in E5 86 has a lead byte asking for 3 bytes with 2 present, so 2 is returned;
    // with the third there, 0.
    return length > back ? back : 0;
  }
  return 0;
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence seq = utf8_at(text, i);
    width += columns_of(text, i, seq);
    i += seq.length;
  }
  return width;
}

std::size_t bytes_within_width(std::string_view text, std::size_t columns) {
  std::size_t width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Sequence seq = utf8_at(text, i);
    width += columns_of(text, i, seq);
    // A wide character that would cross the limit is left out whole: "a写" in 2 columns gives 1
    // byte.
    if (width > columns) break;
    i += seq.length;
  }
  return i;
}

}  // namespace qvn
