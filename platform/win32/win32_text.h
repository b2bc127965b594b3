// Text conversions of the Windows program: UTF-8, UTF-16 and code page 932, whatever the system
// locale. Only the Windows front end includes this.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvn {

std::wstring wide_from_utf8(std::string_view utf8);
std::string utf8_from_wide(std::wstring_view wide);
// A character that code page 932 cannot hold becomes "?"; none is replaced by a look-alike.
std::string cp932_from_wide(std::wstring_view wide);
// UTF-8 text as cp932_from_wide makes it, into `out`, with `starts[i]` the offset in `utf8` of
// the character that byte i of `out` belongs to, and one more entry, utf8.size(), for the end.
void cp932_from_utf8(std::string_view utf8, std::string& out, std::vector<std::size_t>& starts);
std::wstring wide_from_cp932(std::string_view cp932);

}  // namespace qvn
