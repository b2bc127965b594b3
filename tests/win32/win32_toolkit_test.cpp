// The Win32 front end with real windows: classes, styles, geometry, texts and fonts as the
// definitions give them; clicks and a real WM_DROPFILES becoming events; boxes answered.
#include "platform/win32/win32_toolkit.h"

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "tests/support/recorder.h"
#include "tests/support/wait_deadline.h"
#include "ui/forms.h"
#include "ui/texts.h"

namespace qvn {
namespace {

std::wstring class_of(HWND h) {
  std::wstring name(64, L'\0');
  name.resize(static_cast<std::size_t>(GetClassNameW(h, name.data(), 64)));
  return name;
}

// The first top-level window of class `cls` owned by `owner`, waiting up to five seconds.
HWND owned_window(const wchar_t* cls, HWND owner) {
  for (int i = 0; i < 500; ++i) {
    HWND h = nullptr;
    while ((h = FindWindowExW(nullptr, h, cls, nullptr)) != nullptr) {
      if (GetWindow(h, GW_OWNER) == owner && IsWindowVisible(h) != 0) return h;
    }
    Sleep(10);
  }
  return nullptr;
}

std::wstring text_of(HWND h) {
  std::wstring text(512, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), 512)));
  return text;
}

class Win32FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_.set_events(&events_);
    CreateFailure failure = CreateFailure::none;
    main_ = tk_.create_window(main_form(), failure);
    ASSERT_EQ(failure, CreateFailure::none);
    tk_.pump();
  }
  HWND control(const char* name) { return tk_.control_handle(tk_.control(main_, name)); }
  // The control that holds the focus (a combo box holds it in its text field), or "window".
  std::string focused_name() {
    HWND focus = GetFocus();
    for (const ControlDef& c : main_form().controls) {
      HWND h = control(std::string(c.name).c_str());
      if (h == focus || IsChild(h, focus) != 0) return std::string(c.name);
    }
    return focus == tk_.window_handle(main_) ? "window" : "elsewhere";
  }

  test::Recorder events_;
  Win32Toolkit tk_{GetModuleHandleW(nullptr)};
  WindowId main_ = -1;
};

TEST_F(Win32FrontEnd, WindowsAsTheDefinitionsGiveThem) {
  HWND w = tk_.window_handle(main_);
  EXPECT_EQ(class_of(w), L"QvnMAINFORM");
  EXPECT_EQ(text_of(w), L"Quorvane Ver2.00");
  const auto style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
            static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U);
  RECT r{};
  GetWindowRect(w, &r);
  const Rect want =
      centred(Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 407, 274);
  EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), want);
  HDC screen = GetDC(nullptr);
  const int px = GetDeviceCaps(screen, VERTRES);
  const int mm = GetDeviceCaps(screen, VERTSIZE);
  ReleaseDC(nullptr, screen);
  const WindowDef& def = main_form();
  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    const ControlDef& c = def.controls[i];
    HWND h = tk_.control_handle(ControlRef{main_, static_cast<int>(i)});
    RECT cr{};
    GetWindowRect(h, &cr);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&cr), 2);
    EXPECT_EQ(cr.left, c.x) << c.name;
    EXPECT_EQ(cr.top, c.y) << c.name;
    EXPECT_EQ(cr.right - cr.left, c.width) << c.name;
    if (c.kind != ControlKind::combo_box) {
      EXPECT_EQ(cr.bottom - cr.top, c.height) << c.name;
      EXPECT_EQ(text_of(h), wide_from_utf8(c.text_utf8)) << c.name;
    }
    const LONG cs = GetWindowLongW(h, GWL_STYLE);
    EXPECT_EQ((cs & WS_TABSTOP) != 0, (c.flags & kTabStop) != 0) << c.name;
    EXPECT_EQ((cs & WS_GROUP) != 0, (c.flags & kGroupStart) != 0) << c.name;
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -font_height_px(c.font.points, px, mm)) << c.name;
    EXPECT_EQ(std::wstring(font.lfFaceName), wide_from_utf8(c.font.face_utf8)) << c.name;
    if (c.kind == ControlKind::label) {
      const std::wstring text = wide_from_utf8(c.text_utf8);
      HDC dc = GetDC(h);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      EXPECT_LE(extent.cx, c.width) << c.name;
    }
  }
  EXPECT_EQ(class_of(control("EDIT1")), L"Edit");
  EXPECT_NE(GetWindowLongW(control("EDIT1"), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_NE(GetWindowLongW(control("EDIT1"), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_EQ(GetWindowLongW(control("BUTTON1"), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_EQ(GetWindowLongW(control("RADIO1"), GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  EXPECT_EQ(class_of(control("COMBO1")), L"ComboBox");
  EXPECT_EQ(GetWindowLongW(control("COMBO1"), GWL_STYLE) & 3, CBS_DROPDOWN);
  // The window menu ends with a separator and the copy item.
  HMENU menu = GetSystemMenu(w, FALSE);
  const int items = GetMenuItemCount(menu);
  std::wstring last(64, L'\0');
  last.resize(static_cast<std::size_t>(
      GetMenuStringW(menu, static_cast<UINT>(items - 1), last.data(), 64, MF_BYPOSITION)));
  EXPECT_EQ(last, L"コピー(&Y)");
  EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(items - 2), MF_BYPOSITION) & MF_SEPARATOR,
            MF_SEPARATOR);
}

// The example line runs wider than its box in the stand-in font: it is drawn narrower, so that
// nothing of it lands beside its box and GROUP3's right edge is drawn whole beside it.
TEST_F(Win32FrontEnd, TheExampleLineStaysInsideItsBoxAndTheFrameStaysWhole) {
  const WindowDef& def = main_form();
  const ControlDef& text1 = def.controls[static_cast<std::size_t>(find_control(def, "TEXT1"))];
  const ControlDef& group3 = def.controls[static_cast<std::size_t>(find_control(def, "GROUP3"))];
  HWND w = tk_.window_handle(main_);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, image);
  BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(w, dc);
  const COLORREF grey = RGB(192, 192, 192);
  const int edge = group3.x + group3.width;  // one past the frame's right edge
  int inked = 0;
  for (int y = text1.y; y < text1.y + text1.height; ++y) {
    for (int x = text1.x; x < text1.x + text1.width; ++x) inked += GetPixel(memory, x, y) != grey;
    for (int x = text1.x + text1.width; x < edge - 2; ++x) {
      EXPECT_EQ(GetPixel(memory, x, y), grey) << "ink beside TEXT1's box at " << x << "," << y;
    }
    // The frame's two columns look as they do higher up, where no text is near.
    for (int x = edge - 2; x < edge; ++x) {
      EXPECT_EQ(GetPixel(memory, x, y), GetPixel(memory, x, group3.y + 40)) << x << "," << y;
    }
  }
  SelectObject(memory, old);
  DeleteObject(image);
  DeleteDC(memory);
  EXPECT_GT(inked, 200) << "TEXT1 is drawn";
}

// A drop as the shell delivers it: a DROPFILES block of wide paths, each ended by a NUL, and one
// more NUL.
void post_drop(HWND target, const std::vector<std::wstring>& items) {
  std::wstring list;
  for (const std::wstring& item : items) list += item + L'\0';
  list += L'\0';
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.c_str(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

TEST_F(Win32FrontEnd, ClicksAndARealDropBecomeEvents) {
  SendMessageW(control("BUTTON1"), BM_CLICK, 0, 0);
  SendMessageW(control("RADIO2"), BM_CLICK, 0, 0);
  const std::wstring path = L"C:\\\u30BD\u8868\\scans";
  post_drop(control("EDIT1"), {path});
  tk_.pump();
  EXPECT_EQ(events_.lines, (std::vector<std::string>{"BUTTON1 ON", "RADIO2 ON",
                                                     "EDIT1 DROPFILES " + utf8_from_wide(path)}));
  EXPECT_TRUE(tk_.checked(tk_.control(main_, "RADIO2")));
  // Set by the program, a button changes alone and raises nothing.
  events_.lines.clear();
  tk_.set_checked(tk_.control(main_, "RADIO1"), true);
  tk_.pump();
  EXPECT_TRUE(tk_.checked(tk_.control(main_, "RADIO2")));
  EXPECT_TRUE(events_.lines.empty());
}

// Items that name no local path, as links from a browser, are left out of a drop; a drop with
// none left raises nothing.
TEST_F(Win32FrontEnd, ADropKeepsOnlyLocalPaths) {
  struct Case {
    std::vector<std::wstring> items;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{L"http://example.com/scans/"}, {}},
      {{L"https://example.com/a", L""}, {}},
      {{L"http://example.com/a", L"C:\\scans", L"\\\\server\\share\\b"},
       {"EDIT1 DROPFILES C:\\scans"}},
  };
  for (const Case& c : cases) {
    events_.lines.clear();
    post_drop(control("EDIT1"), c.items);
    tk_.pump();
    EXPECT_EQ(events_.lines, c.events) << utf8_from_wide(c.items.front());
  }
}

TEST_F(Win32FrontEnd, KeyboardRulesOfTheMainWindow) {
  HWND w = tk_.window_handle(main_);
  SetForegroundWindow(w);
  SetFocus(w);
  auto key = [&](UINT message, WPARAM vk) {
    HWND target = GetFocus() != nullptr ? GetFocus() : w;
    PostMessageW(target, message, vk, message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1);
    tk_.pump();
  };
  std::vector<std::string> cycle;
  for (int i = 0; i < 10; ++i) {
    key(WM_KEYDOWN, VK_TAB);
    key(WM_KEYUP, VK_TAB);
    cycle.push_back(focused_name());
  }
  EXPECT_EQ(cycle, (std::vector<std::string>{"EDIT1", "BUTTON1", "BUTTON2", "RADIO1", "RADIO2",
                                             "RADIO3", "COMBO1", "COMBO2", "window", "EDIT1"}));
  // Enter on a focused push button clicks it when released.
  SetFocus(control("BUTTON2"));
  key(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(events_.lines.empty());
  key(WM_KEYUP, VK_RETURN);
  EXPECT_EQ(events_.lines, (std::vector<std::string>{"BUTTON2 ON"}));
  // While a run holds the mouse, the keys do nothing.
  tk_.set_busy(main_, true);
  key(WM_KEYDOWN, VK_RETURN);
  key(WM_KEYUP, VK_RETURN);
  key(WM_KEYDOWN, VK_TAB);
  tk_.set_busy(main_, false);
  EXPECT_EQ(events_.lines.size(), 1U);
  EXPECT_EQ(GetFocus(), control("BUTTON2"));
}

TEST_F(Win32FrontEnd, TextsCrossInUtf8) {
  tk_.set_text(tk_.control(main_, "EDIT1"), "C:\\\xE3\x82\xBD\xE8\xA1\xA8");
  EXPECT_EQ(text_of(control("EDIT1")), L"C:\\\u30BD\u8868");
  SetWindowTextW(control("COMBO1"), L"\uFF11\uFF12\U0001F600");  // full-width digits, an emoji
  EXPECT_EQ(tk_.text(tk_.control(main_, "COMBO1")), "\xEF\xBC\x91\xEF\xBC\x92\xF0\x9F\x98\x80");
}

TEST_F(Win32FrontEnd, AMessageBoxIsFoundAndAnswered) {
  std::atomic<bool> returned{false};
  bool answered = false;
  std::wstring seen;
  const DWORD main_thread = GetCurrentThreadId();
  std::thread user([&] {
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(test::wait_deadline().count()) * 1000;
    while (!returned) {
      if (HWND box = answered ? nullptr : FindWindowW(L"#32770", L"エラー")) {
        std::wstring text(256, L'\0');
        text.resize(static_cast<std::size_t>(GetDlgItemTextW(box, 0xFFFF, text.data(), 256)));
        seen = text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        answered = true;
      } else if (GetTickCount64() > deadline) {
        // Gives up: closes whatever box came up instead, so that message_box returns.
        EnumThreadWindows(
            main_thread,
            [](HWND h, LPARAM) -> BOOL {
              if (class_of(h) == L"#32770") PostMessageW(h, WM_CLOSE, 0, 0);
              return TRUE;
            },
            0);
      }
      Sleep(10);
    }
  });
  tk_.message_box(main_, "フォルダが指定されていません", "エラー", Icon::exclamation);
  returned = true;
  user.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, L"フォルダが指定されていません");
}

// A folder of its own under the temporary folder, removed with the test.
struct TempDir {
  explicit TempDir(const std::wstring& name) {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    path = temp + L"qvn-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    CreateDirectoryW(path.c_str(), nullptr);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    DeleteFileW((path + L"\\LIST.TXT").c_str());
    RemoveDirectoryW(path.c_str());
  }
  std::wstring path;
};

// Shows the save dialog; a user thread reads the folder it opened in, then saves to `save_as`
// or, when that is empty, cancels.
std::wstring dialog_folder(Win32Toolkit& tk, WindowId owner, const std::wstring& save_as,
                           std::optional<std::filesystem::path>& chosen) {
  std::wstring folder;
  std::thread user([&] {
    HWND dialog = owned_window(L"#32770", tk.window_handle(owner));
    if (dialog == nullptr) return;
    std::wstring buf(MAX_PATH, L'\0');
    const auto n =
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(buf.data()));
    if (n > 0) buf.resize(static_cast<std::size_t>(n - 1));
    folder = buf;
    if (save_as.empty()) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(save_as.c_str()));
    SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(save_as.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  chosen = tk.save_dialog(owner, report_dialog());
  user.join();
  return folder;
}

// The dialog opens in the current directory, not where this program saved before.
TEST_F(Win32FrontEnd, SaveDialogOpensInTheCurrentDirectory) {
  const TempDir before(L"saved-before");
  const TempDir now(L"current-now");
  std::optional<std::filesystem::path> chosen;
  ASSERT_TRUE(SetCurrentDirectoryW(before.path.c_str()));
  dialog_folder(tk_, main_, before.path + L"\\LIST.TXT", chosen);
  ASSERT_EQ(chosen, std::filesystem::path(before.path + L"\\LIST.TXT"));
  ASSERT_TRUE(SetCurrentDirectoryW(now.path.c_str()));
  EXPECT_EQ(dialog_folder(tk_, main_, L"", chosen), now.path);
  EXPECT_FALSE(chosen);
}

// Shows the save dialog and types `typed` into its name field as a user's thread would, then
// presses OK; a box that comes up instead is read into `box_text`, answered (OK, or No to a
// question), and the dialog cancelled. Waits are bounded by owned_window's deadline.
std::optional<std::filesystem::path> save_as_typed(Win32Toolkit& tk, WindowId owner,
                                                   const std::wstring& typed,
                                                   std::wstring& box_text) {
  std::optional<std::filesystem::path> chosen;
  std::thread user([&] {
    HWND dialog = owned_window(L"#32770", tk.window_handle(owner));
    if (dialog == nullptr) return;
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(typed.c_str()));
    SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 20 && IsWindow(dialog) != 0; ++i) {
      if (HWND box = owned_window(L"#32770", dialog)) {
        std::wstring text(512, L'\0');
        text.resize(static_cast<std::size_t>(GetDlgItemTextW(box, 0xFFFF, text.data(), 512)));
        box_text = text;
        // OK for a warning, No for a question.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        PostMessageW(box, WM_COMMAND, IDNO, 0);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
    }
  });
  chosen = tk.save_dialog(owner, report_dialog());
  user.join();
  return chosen;
}

// A typed path of any length the system takes is chosen as typed, past MAX_PATH too (where
// Wine's dialog would end the program); one longer than that is told in a box.
TEST_F(Win32FrontEnd, SaveDialogTakesPathsOfEveryLength) {
  const TempDir base(L"long-paths");
  std::vector<std::wstring> folders{base.path};
  while (folders.back().size() < 1100) {
    folders.push_back(folders.back() + L"\\" + std::wstring(100, L'd'));
    ASSERT_TRUE(CreateDirectoryW(verbatim_path(folders.back()).c_str(), nullptr));
  }
  for (const std::size_t length : {259U, 261U, 279U, 300U, 1000U}) {
    // The deepest folder that leaves room for a name of a few characters.
    std::wstring folder;
    for (const std::wstring& f : folders) {
      if (f.size() + 7 <= length) folder = f;
    }
    const std::wstring path =
        folder + L"\\" + std::wstring(length - folder.size() - 5, L'r') + L".txt";
    ASSERT_EQ(path.size(), length);
    std::wstring box;
    EXPECT_EQ(save_as_typed(tk_, main_, path, box), std::filesystem::path(path)) << length;
    EXPECT_EQ(box, L"") << length;
  }
  // Taken past the dialog, a long path keeps the dialog's checks.
  const std::wstring old_file = folders.back() + L"\\" + std::wstring(20, L'o') + L".txt";
  HANDLE made = CreateFileW(verbatim_path(old_file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  struct Refused {
    std::wstring typed;
    std::string want_box;  // the box's text, or a part of it
  };
  const std::vector<Refused> refused{
      {folders.back() + L"\\gone\\a.txt", status_from_win32(ERROR_PATH_NOT_FOUND).reason},
      {old_file, std::string(20, 'o') + ".txt"},
      {base.path + L"\\" + std::wstring(33000, L'x'), std::string(texts::kNameTooLong)},
  };
  for (const Refused& r : refused) {
    std::wstring box;
    EXPECT_FALSE(save_as_typed(tk_, main_, r.typed, box)) << r.want_box;
    EXPECT_NE(utf8_from_wide(box).find(r.want_box), std::string::npos)
        << utf8_from_wide(box) << " / " << r.want_box;
  }
  DeleteFileW(verbatim_path(old_file).c_str());
  for (auto f = folders.rbegin(); f + 1 != folders.rend(); ++f) {
    RemoveDirectoryW(verbatim_path(*f).c_str());
  }
}

// The fonts and brushes that a window's labels are drawn with, as the window hands them out.
std::vector<HGDIOBJ> drawing_objects(Win32Toolkit& tk, WindowId window) {
  std::vector<HGDIOBJ> objects;
  HWND w = tk.window_handle(window);
  HDC dc = GetDC(w);
  for (HWND c = GetWindow(w, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    objects.push_back(reinterpret_cast<HGDIOBJ>(SendMessageW(c, WM_GETFONT, 0, 0)));
    objects.push_back(reinterpret_cast<HGDIOBJ>(SendMessageW(
        w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c))));
  }
  ReleaseDC(w, dc);
  return objects;
}

// A closed window's fonts and brushes go with it, so a thousand runs leave nothing behind (Wine
// takes seconds to show and hide a window without a window manager, so three runs here).
TEST_F(Win32FrontEnd, AClosedWindowFreesItsFontsAndBrushes) {
  for (int run = 0; run < 3; ++run) {
    CreateFailure failure = CreateFailure::none;
    const WindowId progress = tk_.create_window(progress_form(), failure);
    ASSERT_EQ(failure, CreateFailure::none);
    const std::vector<HGDIOBJ> objects = drawing_objects(tk_, progress);
    ASSERT_EQ(objects.size(), 4U);
    for (HGDIOBJ o : objects) ASSERT_NE(GetObjectType(o), 0U);
    tk_.close_window(progress);
    tk_.pump();
    ASSERT_EQ(tk_.window_handle(progress), nullptr);
    for (HGDIOBJ o : objects) ASSERT_EQ(GetObjectType(o), 0U) << "run " << run;
  }
}

TEST_F(Win32FrontEnd, ProgressWindowIsAPopUpClosedAtTheNextPump) {
  CreateFailure failure = CreateFailure::none;
  const WindowId progress = tk_.create_window(progress_form(), failure);
  HWND w = tk_.window_handle(progress);
  ASSERT_NE(w, nullptr);
  const auto style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  EXPECT_NE(style & WS_POPUP, 0U);
  EXPECT_NE(style & WS_THICKFRAME, 0U);
  EXPECT_EQ(style & WS_CAPTION, 0U);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 158);
  EXPECT_EQ(r.bottom - r.top, 85);
  tk_.close_window(progress);
  EXPECT_NE(tk_.window_handle(progress), nullptr);
  tk_.pump();
  EXPECT_EQ(tk_.window_handle(progress), nullptr);
}

}  // namespace
}  // namespace qvn
