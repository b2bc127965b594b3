/*
 * Sends UTF-8 text to a Windows handle, by a way chosen when the sink is built: a console takes
 * UTF-16 through WriteConsoleW, a file or pipe takes the bytes unchanged through WriteFile. On a
 * console, a character split between two writes waits in pending_ until its last bytes come. Both
 * ways loop over partial writes, and a failed write leaves its reason in failure_.
 */
#include "programs/win32_console.h"

#include <algorithm>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "text/utf8.h"

namespace qvn {

Win32ConsoleSink::Win32ConsoleSink(HANDLE handle) : handle_(handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which is how redirected output is told from a
  // console.
  console_ = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool Win32ConsoleSink::write(std::string_view bytes) {
  if (!console_) {
    if (write_bytes(bytes)) return true;
    failure_ = status_from_win32(GetLastError()).reason;
    return false;
  }
  pending_.append(bytes);
  const std::size_t keep = incomplete_tail(pending_);
  const bool ok = write_console(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  if (!ok) failure_ = status_from_win32(GetLastError()).reason;
  return ok;
}

bool Win32ConsoleSink::write_console(std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // The console takes a limited amount at once.
    auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    // If unit 8191 of a longer text is a high surrogate, 8191 units go now and the pair starts the
    // next chunk.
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
