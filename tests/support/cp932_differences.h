// Characters that code page 932 maps otherwise than plain Shift_JIS does (or that Shift_JIS
// lacks): a conversion through the wrong table gets every one of them wrong.
#pragma once

#include <string_view>

namespace qvn::test {

struct Cp932Difference {
  std::string_view utf8;
  std::string_view cp932;
};

inline constexpr Cp932Difference kCp932Differences[] = {
    {"\xE2\x91\xA0", "\x87\x40"},  // ① (NEC row 13; none in Shift_JIS)
    {"\xEF\xBD\x9E", "\x81\x60"},  // ～ fullwidth tilde (Shift_JIS: 〜 wave dash)
    {"\xE3\x88\xB1", "\x87\x8A"},  // ㈱ (NEC row 13; none in Shift_JIS)
    {"\xE2\x88\xA5", "\x81\x61"},  // ∥ parallel to (Shift_JIS: ‖ double vertical line)
    {"\xEF\xBC\x8D", "\x81\x7C"},  // － fullwidth hyphen-minus (Shift_JIS: − minus sign)
    {"\xE2\x91\xA0\xEF\xBD\x9E"
     "12.tif",
     "\x87\x40\x81\x60"
     "12.tif"},  // ①～12.tif, as a scanner may name a page
};

}  // namespace qvn::test
