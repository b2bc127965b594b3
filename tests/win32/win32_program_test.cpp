// quorvane.exe as Windows starts it: a process of its own, started as a shortcut or `start`
// asks (normal, minimised, maximised), its windows found from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/wait_deadline.h"

namespace qvn {
namespace {

DWORD deadline_ms() {
  return static_cast<DWORD>(test::wait_deadline().count() * 1000);
}

// The program under test, named by the test's environment.
std::wstring program() {
  const wchar_t* path = _wgetenv(L"QVN_PROGRAM");
  return path == nullptr ? std::wstring() : std::wstring(path);
}

// A folder of its own under the temporary folder holding a qvn.ini, removed with the test.
struct Home {
  Home() {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    path = temp + L"qvn-home-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
    CreateDirectoryW(path.c_str(), nullptr);
    HANDLE ini = CreateFileW((path + L"\\qvn.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    const char record[] = " 1 ,\"\", 5 , 5 ,\x1A";
    DWORD done = 0;
    WriteFile(ini, record, sizeof record - 1, &done, nullptr);
    CloseHandle(ini);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  ~Home() {
    DeleteFileW((path + L"\\qvn.ini").c_str());
    RemoveDirectoryW(path.c_str());
  }
  std::wstring path;
};

struct Found {
  DWORD pid;
  HWND window;
};

// The main window of the process `pid`, shown (as a window or an icon), or null.
HWND main_window_of(DWORD pid) {
  Found found{pid, nullptr};
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Found*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        std::wstring cls(64, L'\0');
        cls.resize(static_cast<std::size_t>(GetClassNameW(h, cls.data(), 64)));
        if (owner != f->pid || cls != L"QvnMAINFORM" || IsWindowVisible(h) == 0) return TRUE;
        f->window = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// The program started in its own folder with the show command that `start` gives it; ended
// with its main window closed, as the close box does.
class Started {
 public:
  Started(const std::wstring& folder, int show) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    std::wstring command = L"\"" + program() + L"\"";
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &si, &info_) == 0) {
      info_ = PROCESS_INFORMATION{};
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    if (info_.hProcess == nullptr) return;
    if (HWND w = main_window_of(info_.dwProcessId)) PostMessageW(w, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info_.hProcess, deadline_ms()) != WAIT_OBJECT_0) {
      TerminateProcess(info_.hProcess, 1);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool running() const { return info_.hProcess != nullptr; }
  // Its main window, once it is there.
  HWND main_window() const {
    const ULONGLONG deadline = GetTickCount64() + deadline_ms();
    while (GetTickCount64() < deadline) {
      if (HWND w = main_window_of(info_.dwProcessId)) return w;
      if (WaitForSingleObject(info_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

 private:
  PROCESS_INFORMATION info_{};
};

TEST(QuorvaneExe, OpensInTheStateItsStartAsksFor) {
  if (program().empty()) GTEST_SKIP() << "QVN_PROGRAM does not name quorvane.exe";
  struct Case {
    const char* start;
    int show;
    bool maximised;
    bool minimised;
  };
  const Case cases[] = {
      {"start /max", SW_SHOWMAXIMIZED, true, false},
      {"start /min", SW_SHOWMINIMIZED, false, true},
      {"a shortcut run minimised", SW_SHOWMINNOACTIVE, false, true},
      {"start", SW_SHOWNORMAL, false, false},
  };
  for (const Case& c : cases) {
    const Home home;
    const Started started(home.path, c.show);
    ASSERT_TRUE(started.running()) << c.start;
    HWND w = started.main_window();
    ASSERT_NE(w, nullptr) << c.start << ": no main window";
    EXPECT_EQ(IsZoomed(w) != 0, c.maximised) << c.start;
    EXPECT_EQ(IsIconic(w) != 0, c.minimised) << c.start;
  }
}

}  // namespace
}  // namespace qvn
