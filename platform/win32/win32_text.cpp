#include "platform/win32/win32_text.h"

#include <windows.h>

#include <array>

namespace qvn {
namespace {

constexpr UINT kShiftJis = 932;

std::wstring to_wide(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, out.data(), n);
  return out;
}

std::string from_wide(UINT code_page, DWORD flags, std::wstring_view wide, const char* fallback) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n =
      WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), n, fallback, nullptr);
  return out;
}

}  // namespace

std::wstring wide_from_utf8(std::string_view utf8) {
  return to_wide(CP_UTF8, utf8);
}

std::string utf8_from_wide(std::wstring_view wide) {
  return from_wide(CP_UTF8, 0, wide, nullptr);
}

std::string cp932_from_wide(std::wstring_view wide) {
  // A character beyond the 16-bit range is two UTF-16 units, and becomes one "?", not two.
  std::wstring units;
  units.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool pair = high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    if (pair) ++i;
    units.push_back(c >= 0xD800 && c <= 0xDFFF ? L'?' : c);
  }
  return from_wide(kShiftJis, WC_NO_BEST_FIT_CHARS, units, "?");
}

namespace {

bool is_surrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// One UTF-8 character (a lead byte and its continuation bytes, or a stray byte) in code page
// 932, as cp932_from_wide gives it, on the stack: every name of a folder passes through here.
void append_cp932(std::string_view character, std::string& out) {
  constexpr int kUnits = 8;
  if (character.size() > kUnits) {
    out += cp932_from_wide(wide_from_utf8(character));
    return;
  }
  std::array<wchar_t, kUnits> units{};
  const int n = MultiByteToWideChar(CP_UTF8, 0, character.data(),
                                    static_cast<int>(character.size()), units.data(), kUnits);
  for (int u = 0; u < n; ++u) {
    const wchar_t c = units[static_cast<std::size_t>(u)];
    if (is_surrogate(c)) {
      // A pair beyond the 16-bit range, or half of one, is one "?".
      const bool pair =
          c <= 0xDBFF && u + 1 < n && is_surrogate(units[static_cast<std::size_t>(u + 1)]);
      if (pair) ++u;
      out.push_back('?');
      continue;
    }
    std::array<char, 4> bytes{};
    const int m = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, &c, 1, bytes.data(),
                                      static_cast<int>(bytes.size()), "?", nullptr);
    out.append(bytes.data(), static_cast<std::size_t>(m));
  }
}

}  // namespace

void cp932_from_utf8(std::string_view utf8, std::string& out, std::vector<std::size_t>& starts) {
  out.clear();
  starts.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    // A character runs up to the next byte that is not a continuation byte.
    std::size_t end = i + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string_view character = utf8.substr(i, end - i);
    if (end - i == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
      out += character;
    } else {
      append_cp932(character, out);
    }
    starts.resize(out.size(), i);
    i = end;
  }
  starts.push_back(utf8.size());
}

std::wstring wide_from_cp932(std::string_view cp932) {
  return to_wide(kShiftJis, cp932);
}

}  // namespace qvn
