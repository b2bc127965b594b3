#include "programs/win32_console.h"

#include <algorithm>

#include "platform/win32/win32_text.h"

namespace qvn {
namespace {

// How many bytes at the end of `utf8` begin a character that is not complete yet.
std::size_t incomplete_tail(std::string_view utf8) {
  const std::size_t look = std::min<std::size_t>(utf8.size(), 3);
  for (std::size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

Win32ConsoleSink::Win32ConsoleSink(HANDLE handle) : handle_(handle) {
  DWORD mode = 0;
  console_ = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool Win32ConsoleSink::write(std::string_view bytes) {
  if (!console_) return write_bytes(bytes);
  pending_.append(bytes);
  const std::size_t keep = incomplete_tail(pending_);
  const bool ok = write_console(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  return ok;
}

bool Win32ConsoleSink::write_console(std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // The console takes a limited amount at once.
    auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) --chunk;  // keep pairs whole
    DWORD done = 0;
    if (!WriteConsoleW(handle_, rest.data(), chunk, &done, nullptr) || done == 0) return false;
    rest.remove_prefix(done);
  }
  return true;
}

bool Win32ConsoleSink::write_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
    DWORD done = 0;
    if (!WriteFile(handle_, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

}  // namespace qvn
