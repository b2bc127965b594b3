// qvn-check.exe: the command on Windows. A wide command line, the window program's file system
// (long paths, its own code page 932 conversion), text through Win32ConsoleSink in the console's
// code page, and the messages in Japanese where the user's interface language is.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_watch.h"
#include "po/ja_catalog.h"
#include "programs/win32_console.h"

namespace {

class HandleSource final : public qvn::cli::Source {
 public:
  HandleSource(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;
  ~HandleSource() override {
    if (owned_) CloseHandle(handle_);
  }
  qvn::cli::SourceRead read(std::span<char> into) override {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1U << 20));
    if (ReadFile(handle_, into.data(), want, &got, nullptr)) return {got, true, {}};
    // The writer of a pipe closing it is the end of the listing.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return {0, true, {}};
    return {0, false, qvn::status_from_win32(error).reason};
  }

 private:
  HANDLE handle_;
  bool owned_;
};

class Win32System final : public qvn::cli::System {
 public:
  qvn::FileSystem& file_system() override { return fs_; }
  qvn::cli::Sink& standard_output() override { return out_; }
  qvn::cli::Sink& standard_error() override { return err_; }
  std::unique_ptr<qvn::cli::Source> open_listing(const std::string& path,
                                                 std::string& reason) override {
    if (path == "-") return std::make_unique<HandleSource>(GetStdHandle(STD_INPUT_HANDLE), false);
    std::filesystem::path full;
    if (const qvn::FsStatus s = fs_.full_path(qvn::wide_from_utf8(path), full); !s.ok()) {
      reason = s.reason;
      return nullptr;
    }
    HANDLE h = CreateFileW(qvn::long_path(full.wstring()).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      reason = qvn::status_from_win32(GetLastError()).reason;
      return nullptr;
    }
    return std::make_unique<HandleSource>(h, true);
  }
  // Listings made on Windows use either.
  std::string_view path_separators() const override { return "\\/"; }
  std::filesystem::path path_of(const std::string& utf8) override {
    return qvn::wide_from_utf8(utf8);
  }
  // A file or a pipe takes the code page that the console's own tools (type, find, findstr)
  // read: the console's, or the system's ANSI code page where there is no console.
  qvn::cli::TextEncoding text_encoding() override {
    const UINT console = GetConsoleOutputCP();
    return qvn::cli::encoding_of_code_page(console != 0 ? console : GetACP());
  }
  // A console is the terminal: "\r" takes the progress line back to its start there too.
  bool standard_output_is_terminal() override { return out_.takes_characters(); }
  bool standard_error_is_terminal() override { return err_.takes_characters(); }
  std::unique_ptr<qvn::FolderWatch> folder_watch(qvn::FsStatus& error) override {
    return qvn::make_win32_watch(error);
  }

 private:
  qvn::Win32FileSystem fs_;
  qvn::Win32ConsoleSink out_{GetStdHandle(STD_OUTPUT_HANDLE)};
  qvn::Win32ConsoleSink err_{GetStdHandle(STD_ERROR_HANDLE)};
};

// The Windows habit "/?" asks for the help; no path on Windows is named so.
std::string argument(const wchar_t* arg) {
  return std::wstring_view(arg) == L"/?" ? "--help" : qvn::utf8_from_wide(arg);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const qvn::cli::TableCatalog japanese(qvn::kJapaneseCatalog);
  if (qvn::cli::language_from_windows_ui(GetUserDefaultUILanguage()) ==
      qvn::cli::Language::japanese) {
    qvn::cli::use_catalog(&japanese);
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argument(argv[i]));
  Win32System system;
  return qvn::cli::run_qvn_check(args, system);
}
