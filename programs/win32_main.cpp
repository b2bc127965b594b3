// quorvane.exe: the window program on Win32. It keeps no command line of its own.
#include <windows.h>

#include <string>

#include "app/main_sequence.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toolkit.h"

namespace {

// The executable's base name followed by ".EXE", as the message boxes are titled.
std::string program_title() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  std::wstring base = path.substr(path.find_last_of(L"\\/") + 1);
  base = base.substr(0, base.find_last_of(L'.'));
  return qvn::utf8_from_wide(base) + ".EXE";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int show) {
  qvn::Win32Toolkit toolkit(instance, show);
  qvn::Win32FileSystem fs;
  // The progress window stays painted while the system reads a large folder, and a main window
  // closed meanwhile ends the program there.
  fs.set_idle([&toolkit] {
    toolkit.pump();
    if (toolkit.main_window_closed()) throw qvn::MainWindowClosed{};
  });
  return qvn::run_program(toolkit, fs, {program_title()});
}
