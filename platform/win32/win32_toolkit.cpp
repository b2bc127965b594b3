/*
 * Builds windows and their controls from plain definitions with Win32 calls, and turns what the
 * user does in them into posted events. A window's id is its index in `windows_`, and its
 * controls, fonts and brushes share the index order of the definition's controls. Messages go from
 * `pump` through `keyboard_rule` to the window procedure, which finds the toolkit and the id from
 * data stored on the window and passes them to `handle`. A closed window keeps its record, marked
 * gone, so later ids stay valid. `wait` runs the pump until an event is posted or the first
 * window, which is the main one, has closed.
 */
#include "platform/win32/win32_toolkit.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "platform/win32/win32_key_guard.h"
#include "platform/win32/win32_save_dialog.h"
#include "platform/win32/win32_text.h"

namespace qvn {
namespace {

constexpr UINT_PTR kCopyCommand = 0x0100;  // a window-menu command: below 0xF000, low nibble 0
// The control at index i gets the id 100 + i, and WM_COMMAND subtracts the same base: id 102 is
// the control at index 2.
constexpr int kFirstControlId = 100;
// Holds the window's id plus one, because a property that is not set reads as zero; see
// `window_of`.
constexpr const wchar_t* kWindowProp = L"qvn.window";
// Holds the procedure a control had before `drop_proc` took its place.
constexpr const wchar_t* kProcProp = L"qvn.proc";

// The local paths of a drop, read once; the drop is released with the object. A browser's link
// arrives as an item that names no file here: it is left out, as an unreadable item is.
class Win32Drop final : public Drop {
 public:
  explicit Win32Drop(HDROP drop) : drop_(drop) {
    // The index 0xFFFFFFFF asks for the number of items instead of a path.
    const UINT n = DragQueryFileW(drop_, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      // The length leaves out the terminating null, so the buffer is one longer, and the resize to
      // the count really copied cuts the null off again. Left in, it would become part of the
      // path.
      const UINT length = DragQueryFileW(drop_, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      path.resize(DragQueryFileW(drop_, i, path.data(), length + 1));
      std::filesystem::path item(std::move(path));
      if (item.is_absolute()) paths_.push_back(std::move(item));
    }
  }
  Win32Drop(const Win32Drop&) = delete;
  Win32Drop& operator=(const Win32Drop&) = delete;
  ~Win32Drop() override { DragFinish(drop_); }
  std::size_t count() const override { return paths_.size(); }
  std::filesystem::path item(std::size_t index) const override { return paths_.at(index); }

 private:
  // Owned: DragFinish must run once for the handle, which is why the class cannot be copied.
  HDROP drop_;
  std::vector<std::filesystem::path> paths_;
};

COLORREF rgb(Rgb c) {
  return RGB(c.r, c.g, c.b);
}

const wchar_t* class_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::edit:
      return L"EDIT";
    case ControlKind::push_button:
    case ControlKind::radio_button:
    case ControlKind::group_box:
      return L"BUTTON";
    case ControlKind::label:
      return L"STATIC";
    case ControlKind::combo_box:
      break;
  }
  return L"COMBOBOX";
}

// Flags are looked at per kind, so one that does not suit the kind has no effect: `kReadOnly` on a
// button changes nothing. A new flag must be added under each kind that is to obey it.
DWORD style_of(const ControlDef& c) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if ((c.flags & kTabStop) != 0) style |= WS_TABSTOP;
  if ((c.flags & kGroupStart) != 0) style |= WS_GROUP;
  switch (c.kind) {
    case ControlKind::edit:
      style |= ES_LEFT | WS_BORDER;
      if ((c.flags & kReadOnly) != 0) style |= ES_READONLY;
      if ((c.flags & kAutoHScroll) != 0) style |= ES_AUTOHSCROLL;
      if ((c.flags & kKeepSelection) != 0) style |= ES_NOHIDESEL;
      break;
    case ControlKind::push_button:
      style |= BS_PUSHBUTTON;
      break;
    case ControlKind::radio_button:
      style |= BS_AUTORADIOBUTTON;
      break;
    case ControlKind::group_box:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::label:
      style |= SS_LEFTNOWORDWRAP;
      break;
    case ControlKind::combo_box:
      style |= CBS_DROPDOWN;
      if ((c.flags & kAutoHScroll) != 0) style |= CBS_AUTOHSCROLL;
      if ((c.flags & kListVScroll) != 0) style |= WS_VSCROLL;
      break;
  }
  return style;
}

// Turns the point size into pixels from the screen's height in pixels and in millimetres, not from
// its logical DPI. The caller owns the font and must delete it.
HFONT make_font(const FontDef& def) {
  HDC screen = GetDC(nullptr);
  const int height =
      font_height_px(def.points, GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, VERTSIZE));
  ReleaseDC(nullptr, screen);
  const BYTE charset = def.charset == Charset::shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  // A negative height asks for the character height, not the cell height.
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     wide_from_utf8(def.face_utf8).c_str());
}

UINT icon_flag(Icon icon) {
  switch (icon) {
    case Icon::information:
      return MB_ICONINFORMATION;
    case Icon::exclamation:
      return MB_ICONEXCLAMATION;
    case Icon::warning:
      return MB_ICONWARNING;
    case Icon::stop:
      return MB_ICONSTOP;
    case Icon::error:
      break;
  }
  return MB_ICONERROR;
}

int text_width_px(HWND control, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The old font goes back before the DC is released, so that `font` is selected nowhere and the
  // caller may delete it.
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return extent.cx;
}

// A stand-in font may run wider than the box: the label then gets the font narrower (a smaller
// average character width), so that its text stays inside its box. Takes `font` over.
HFONT fit_label_font(HWND label, const ControlDef& c, HFONT font) {
  const std::wstring text = wide_from_utf8(c.text_utf8);
  const int text_px = text_width_px(label, font, text);
  if (text_px <= c.width) return font;
  // Starting from the font's own description keeps its face, height and character set; only the
  // width is changed.
  LOGFONTW narrower{};
  GetObjectW(font, sizeof narrower, &narrower);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // With an average width of 8 and a stretch of 75 percent the first try is 8 * 75 / 100 = 6. The
  // floor of 1 matters because a width of 0 tells the font mapper to choose the width itself,
  // which would undo the narrowing.
  narrower.lfWidth =
      std::max(1L, metrics.tmAveCharWidth * label_stretch_percent(text_px, c.width) / 100);
  // Glyph advances round to whole pixels, so the stretch may need a step or two more.
  for (;;) {
    HFONT fitted = CreateFontIndirectW(&narrower);
    if (fitted == nullptr) return font;
    // Width 1 ends the loop even if the text is still too wide, so the search cannot run down to
    // 0. On both ways out exactly one font is left for the caller; a rejected try is deleted
    // before the next.
    if (narrower.lfWidth == 1 || text_width_px(label, fitted, text) <= c.width) {
      DeleteObject(font);
      return fitted;
    }
    DeleteObject(fitted);
    --narrower.lfWidth;
  }
}

// The property holds id + 1, so window 0 is stored as 1 and a window without the property gives 0
// - 1 = -1, which callers take as "not ours".
WindowId window_of(HWND hwnd) {
  return static_cast<WindowId>(reinterpret_cast<std::intptr_t>(GetPropW(hwnd, kWindowProp))) - 1;
}

// The main window opens as the program was started: normal, minimised or maximised. Wine takes
// SW_SHOWDEFAULT as normal whatever the start asked for, so the start's own command is used.
int main_show_command(int start_show) {
  struct Start {
    int asked;
    int shown;
  };
  // The three ways to ask for a minimised start all open as SW_SHOWMINIMIZED. A command not in the
  // table, such as SW_HIDE, falls through to a normal window.
  static constexpr std::array<Start, 4> kStates{{{SW_SHOWMINIMIZED, SW_SHOWMINIMIZED},
                                                 {SW_MINIMIZE, SW_SHOWMINIMIZED},
                                                 {SW_SHOWMINNOACTIVE, SW_SHOWMINIMIZED},
                                                 {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED}}};
  for (const Start& s : kStates) {
    if (s.asked == start_show) return s.shown;
  }
  return SW_SHOWNORMAL;
}

// A group box has the same window class but cannot be pressed, so it is left out.
bool is_button(const ControlDef& c) {
  return c.kind == ControlKind::push_button || c.kind == ControlKind::radio_button;
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance, int start_show)
    : instance_(instance), main_show_(main_show_command(start_show)) {}

Win32Toolkit::~Win32Toolkit() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, and `handle` then looks the
  // record up in `windows_`, so the records must still exist here. The drawing objects are usually
  // freed by that path already; the call below then finds empty lists.
  for (Window& w : windows_) {
    if (!w.gone && w.hwnd != nullptr) DestroyWindow(w.hwnd);
    free_drawing_objects(w);
  }
}

// Clearing the lists makes a second call harmless. The window's background brush is not freed
// here: it belongs to the window class, which several windows may share.
void Win32Toolkit::free_drawing_objects(Window& w) {
  for (HFONT f : w.fonts) DeleteObject(f);
  for (HBRUSH b : w.brushes) {
    if (b != nullptr) DeleteObject(b);
  }
  w.fonts.clear();
  w.brushes.clear();
}

WindowId Win32Toolkit::create_window(const WindowDef& def, CreateFailure& failure) {
  const auto id = static_cast<WindowId>(windows_.size());
  const std::wstring class_name = L"Qvn" + wide_from_utf8(def.name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class is registered once per definition name. For a later window of that name this call
  // fills `wc` from the registered class, so `wc.hbrBackground` is the right brush for the record
  // below in either case.
  if (GetClassInfoExW(instance_, class_name.c_str(), &wc) == 0) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(rgb(def.background));
    wc.hIcon = def.icon.empty() ? LoadIconW(nullptr, IDI_APPLICATION)
                                : LoadIconW(instance_, wide_from_utf8(def.icon).c_str());
    wc.lpszClassName = class_name.c_str();
    if (RegisterClassExW(&wc) == 0) {
      failure = CreateFailure::cannot_load;
      return -1;
    }
  }
  const bool popup = def.frame == WindowFrame::popup_sizing;
  const DWORD style =
      popup ? WS_POPUP | WS_THICKFRAME : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Rect at = centred(screen, def.width, def.height);
  // The record keeps the address of `def`, not a copy, so the definition must outlive it. It goes
  // in before the window is made and is taken out again on failure, which leaves the id free for
  // the next attempt.
  windows_.push_back(Window{&def, nullptr, {}, {}, {}, wc.hbrBackground, false});
  HWND hwnd =
      CreateWindowExW(0, class_name.c_str(), wide_from_utf8(def.title_utf8).c_str(), style, at.left,
                      at.top, def.width, def.height, nullptr, nullptr, instance_, this);
  if (hwnd == nullptr) {
    windows_.pop_back();
    failure = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? CreateFailure::no_memory
                                                        : CreateFailure::cannot_open;
    return -1;
  }
  windows_.back().hwnd = hwnd;
  // Until this property is set, `window_proc` finds no id and leaves messages to the system.
  // `handle` therefore never runs for a window whose `hwnd` is not yet in its record.
  SetPropW(hwnd, kWindowProp, reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(id) + 1));
  make_controls(id);
  if (!def.menu_item_utf8.empty()) {
    // FALSE gives this window its own copy of the system menu, so the added item appears in no
    // other window.
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kCopyCommand, wide_from_utf8(def.menu_item_utf8).c_str());
  }
  // The start command applies to the first window alone; later ones open normally.
  ShowWindow(hwnd, id == 0 ? main_show_ : SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  failure = CreateFailure::none;
  return id;
}

// Adds one entry per control to `fonts`, `brushes` and `controls`, in the definition's order.
// Other methods use one index for all of them and for `def->controls`, so no control may be
// skipped here.
void Win32Toolkit::make_controls(WindowId id) {
  Window& w = windows_[static_cast<std::size_t>(id)];
  for (std::size_t i = 0; i < w.def->controls.size(); ++i) {
    const ControlDef& c = w.def->controls[i];
    const DWORD ex = (c.flags & kSunkenEdge) != 0 ? WS_EX_CLIENTEDGE : 0;
    HWND child =
        CreateWindowExW(ex, class_of(c.kind), wide_from_utf8(c.text_utf8).c_str(), style_of(c), c.x,
                        c.y, c.width, c.height, w.hwnd,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kFirstControlId) +
                                                static_cast<std::intptr_t>(i)),
                        instance_, nullptr);
    HFONT font = make_font(c.font);
    if (c.kind == ControlKind::label) font = fit_label_font(child, c, font);
    // The control uses the font without owning it, so the record keeps the handle until the window
    // is destroyed.
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    w.fonts.push_back(font);
    // A null stands in for a control without a background colour, to keep the indices in step.
    w.brushes.push_back(c.background ? CreateSolidBrush(rgb(*c.background)) : nullptr);
    if (c.kind == ControlKind::edit && c.text_limit > 0) {
      SendMessageW(child, EM_SETLIMITTEXT, static_cast<WPARAM>(c.text_limit), 0);
    }
    if ((c.flags & kAcceptsDrops) != 0) {
      DragAcceptFiles(child, TRUE);
      // The old procedure and the toolkit pointer are stored before the procedure is swapped,
      // because `drop_proc` reads both from its first message on.
      SetPropW(child, kProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(child, GWLP_WNDPROC)));
      SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(drop_proc));
    }
    w.controls.push_back(child);
  }
}

LRESULT CALLBACK Win32Toolkit::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages that arrive even earlier
  // find a null pointer and take the default path below.
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const WindowId id = window_of(hwnd);
  if (self == nullptr || id < 0) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->handle(id, hwnd, msg, wp, lp);
}

// The folder box's own procedure first sees a drop, and hands it on as an event.
LRESULT CALLBACK Win32Toolkit::drop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kProcProp));
  auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_DROPFILES && self != nullptr) {
    const WindowId id = window_of(GetParent(hwnd));
    const Window& w = self->windows_.at(static_cast<std::size_t>(id));
    const int index = self->control_index(w, hwnd);
    // The object takes the drop handle over at once, so it is released even when nothing is
    // posted. The message must not go on to the old procedure after this.
    auto drop = std::make_unique<Win32Drop>(reinterpret_cast<HDROP>(wp));
    // A drop that holds no local path is refused, as the shell refuses one where no drop is taken.
    if (drop->count() > 0) {
      self->post(id, w.def->controls[static_cast<std::size_t>(index)].name, "DROPFILES",
                 std::move(drop));
    }
    return 0;
  }
  // The stored value may be a handle instead of a plain address, so it has to be called through
  // CallWindowProcW.
  return CallWindowProcW(original, hwnd, msg, wp, lp);
}

LRESULT Win32Toolkit::handle(WindowId id, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window& w = windows_.at(static_cast<std::size_t>(id));
  switch (msg) {
    case WM_COMMAND: {
      const int index = static_cast<int>(LOWORD(wp)) - kFirstControlId;
      // A control's notification carries its handle in `lp`; a menu or accelerator command has
      // zero there and is left to the system.
      if (lp == 0 || index < 0 || index >= static_cast<int>(w.controls.size())) break;
      const ControlDef& c = w.def->controls[static_cast<std::size_t>(index)];
      if (HIWORD(wp) == BN_CLICKED && is_button(c)) post(id, c.name, "ON");
      if (HIWORD(wp) == CBN_EDITCHANGE) post(id, c.name, "CHANGE");
      return 0;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a window-menu command for itself, so they are masked
      // off before comparing.
      if ((wp & 0xFFF0) == kCopyCommand) {
        post(id, "", "MENU");
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return colour_control(w, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp));
    case WM_SETCURSOR:
      // A control's default handling offers this message to its parent first, so returning TRUE
      // keeps the wait pointer over the controls as well.
      if (busy() && id == 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // An activated window holds the focus itself, not one of its controls.
      if (LOWORD(wp) != WA_INACTIVE) {
        SetFocus(hwnd);
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // The record stays in `windows_` with this mark; `window_handle` then gives null, and for
      // the main window `wait` ends.
      w.gone = true;
      return 0;
    case WM_NCDESTROY:
      // The controls, gone before this, no longer draw with them.
      free_drawing_objects(w);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int Win32Toolkit::control_index(const Window& w, HWND child) const {
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    // The IsChild test finds a combo box when its inner edit field has the focus or sends the
    // message. The window itself gives -1.
    if (w.controls[i] == child || IsChild(w.controls[i], child)) return static_cast<int>(i);
  }
  return -1;
}

LRESULT Win32Toolkit::colour_control(Window& w, HWND child, HDC dc) {
  const int index = control_index(w, child);
  if (index < 0 || !w.def->controls[static_cast<std::size_t>(index)].background) {
    // Without a background of its own, a control gets the system's default colours for a button,
    // whichever of the four colour messages came.
    return DefWindowProcW(w.hwnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(child));
  }
  const ControlDef& c = w.def->controls[static_cast<std::size_t>(index)];
  SetTextColor(dc, rgb(c.text_colour));
  SetBkColor(dc, rgb(*c.background));
  // The brush stays owned by the record; the system only paints with it.
  return reinterpret_cast<LRESULT>(w.brushes[static_cast<std::size_t>(index)]);
}

// Tab, Enter and Space on the main window, before the controls see them.
bool Win32Toolkit::keyboard_rule(const MSG& msg) {
  // Returning true swallows the message: `pump` then neither translates nor dispatches it, so a
  // swallowed key-down makes no WM_CHAR either.
  if (windows_.empty()) return false;
  Window& w = windows_.front();
  if (w.gone || (msg.hwnd != w.hwnd && IsChild(w.hwnd, msg.hwnd) == 0)) return false;
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) return false;
  const bool tab = msg.wParam == VK_TAB || (msg.message == WM_CHAR && msg.wParam == L'\t');
  const bool enter = msg.wParam == VK_RETURN || (msg.message == WM_CHAR && msg.wParam == L'\r');
  const bool space = msg.wParam == VK_SPACE || (msg.message == WM_CHAR && msg.wParam == L' ');
  // Space is held back while busy so that it cannot press a focused button; at other times the
  // control gets it as usual.
  if (!tab && !enter) return busy() && space;
  // While the program is busy, or a modal box has disabled the window, Tab and Enter do nothing.
  if (busy() || IsWindowEnabled(w.hwnd) == 0) return true;
  // Bit 30 tells whether the key was already down. It is always set on a key-up, so it is only
  // consulted for key-downs.
  const bool repeat = (msg.lParam & (1L << 30)) != 0;
  if (tab) {
    // GetKeyState is negative while a key is held: Ctrl+Tab is swallowed without a move, and
    // Shift+Tab goes backwards.
    if (msg.message == WM_KEYDOWN && !repeat && GetKeyState(VK_CONTROL) >= 0) {
      move_focus(w, GetKeyState(VK_SHIFT) >= 0);
    }
    return true;
  }
  HWND focused = GetFocus();
  const int index = control_index(w, focused);
  // Enter outside a button goes on to whatever has the focus.
  if (index < 0 || !is_button(w.def->controls[static_cast<std::size_t>(index)])) return false;
  // Key-down only shows the button pushed in; the click comes with the key-up, and only if the
  // same button still has the focus. An Enter whose key-down went elsewhere, for instance to a box
  // that it closed, therefore clicks nothing here. BM_CLICK leads to WM_COMMAND and so to the "ON"
  // event.
  if (msg.message == WM_KEYDOWN && !repeat) {
    SendMessageW(focused, BM_SETSTATE, TRUE, 0);
    pressed_ = focused;
  } else if (msg.message == WM_KEYUP && pressed_ == focused) {
    SendMessageW(focused, BM_SETSTATE, FALSE, 0);
    pressed_ = nullptr;
    SendMessageW(focused, BM_CLICK, 0, 0);
  }
  return true;
}

void Win32Toolkit::move_focus(Window& w, bool forward) {
  // Disabled and hidden controls are passed over. The start is -1 when the window itself has the
  // focus, as after activation, and a negative result puts the focus back on the window.
  const int to = next_tab_stop(
      *w.def,
      [&w](std::size_t i) {
        return IsWindowEnabled(w.controls[i]) != 0 && IsWindowVisible(w.controls[i]) != 0;
      },
      control_index(w, GetFocus()), forward);
  SetFocus(to < 0 ? w.hwnd : w.controls[static_cast<std::size_t>(to)]);
}

void Win32Toolkit::close_window(WindowId window) {
  const Window& w = windows_.at(static_cast<std::size_t>(window));
  // Posted, not sent: the window is still there when this returns, and is destroyed when the pump
  // reaches the message.
  if (!w.gone && w.hwnd != nullptr) PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
}

const WindowDef& Win32Toolkit::definition(WindowId window) const {
  return *windows_.at(static_cast<std::size_t>(window)).def;
}

HWND Win32Toolkit::window_handle(WindowId window) const {
  const Window& w = windows_.at(static_cast<std::size_t>(window));
  return w.gone ? nullptr : w.hwnd;
}

HWND Win32Toolkit::control_handle(ControlRef c) const {
  return windows_.at(static_cast<std::size_t>(c.window))
      .controls.at(static_cast<std::size_t>(c.index));
}

void Win32Toolkit::set_text(ControlRef control, std::string_view text_utf8) {
  SetWindowTextW(control_handle(control), wide_from_utf8(text_utf8).c_str());
}

std::string Win32Toolkit::text(ControlRef control) {
  HWND h = control_handle(control);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  // The reported length may be more than is copied, so the string is cut to the count
  // GetWindowTextW returns, which also drops the null.
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
  return utf8_from_wide(text);
}

void Win32Toolkit::set_enabled(ControlRef control, bool enabled) {
  EnableWindow(control_handle(control), enabled ? TRUE : FALSE);
}

void Win32Toolkit::set_checked(ControlRef control, bool checked) {
  // This sets one button and does not clear the others of its group, and it raises no "ON" event,
  // unlike a click by the user.
  SendMessageW(control_handle(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Win32Toolkit::checked(ControlRef control) {
  return SendMessageW(control_handle(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Toolkit::clear_items(ControlRef control) {
  SendMessageW(control_handle(control), CB_RESETCONTENT, 0, 0);
}

void Win32Toolkit::add_item(ControlRef control, std::string_view text_utf8) {
  const std::wstring item = wide_from_utf8(text_utf8);
  SendMessageW(control_handle(control), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

HWND Win32Toolkit::owner_handle(WindowId owner) const {
  // An id that names no window gives null here, where `window_handle` would throw, so a box can be
  // shown before any window exists.
  if (owner < 0 || static_cast<std::size_t>(owner) >= windows_.size()) return nullptr;
  return window_handle(owner);
}

void Win32Toolkit::show_message_box(WindowId owner, std::string_view text_utf8,
                                    std::string_view caption_utf8, Icon icon) {
  // Both objects are named locals so that they last until the box has closed; they end in reverse
  // order.
  const ModalMouse mouse(*this, owner);
  const KeyGuard keys;
  MessageBoxW(owner_handle(owner), wide_from_utf8(text_utf8).c_str(),
              wide_from_utf8(caption_utf8).c_str(), MB_OK | icon_flag(icon));
}

// The main window keeps the wait pointer while a box or the dialog has the mouse.
void Win32Toolkit::release_mouse(WindowId /*owner*/) {
  ReleaseCapture();
}

void Win32Toolkit::hold_mouse(WindowId owner) {
  if (HWND parent = owner_handle(owner)) SetCapture(parent);
}

std::optional<std::filesystem::path> Win32Toolkit::show_save_dialog(WindowId owner,
                                                                    const SaveDialogDef& def) {
  const ModalMouse mouse(*this, owner);
  const KeyGuard keys;
  return run_save_dialog(owner_handle(owner), def);
}

void Win32Toolkit::set_busy(WindowId window, bool busy) {
  record_busy(busy);
  HWND hwnd = window_handle(window);
  if (busy) {
    // With the capture on the window, mouse input goes to it and not to its controls. Captured
    // input brings no WM_SETCURSOR, so the pointer is also set directly.
    if (hwnd != nullptr) SetCapture(hwnd);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

ClipboardFailure Win32Toolkit::copy_window_image(WindowId window) {
  const Window& w = windows_.at(static_cast<std::size_t>(window));
  RECT client{};
  GetClientRect(w.hwnd, &client);
  HDC dc = GetDC(w.hwnd);
  HDC memory = CreateCompatibleDC(dc);
  // The bitmap is made from the window's DC: a new memory DC holds a monochrome bitmap, and one
  // made to match it would have no colour.
  HBITMAP image = CreateCompatibleBitmap(dc, client.right, client.bottom);
  ReleaseDC(w.hwnd, dc);
  if (memory == nullptr || image == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    if (image != nullptr) DeleteObject(image);
    return memory == nullptr ? ClipboardFailure::no_image : ClipboardFailure::no_memory;
  }
  // The window's own surface: its background, without the controls.
  HGDIOBJ old = SelectObject(memory, image);
  FillRect(memory, &client, w.background);
  // The bitmap must be out of the DC before the clipboard can take it.
  SelectObject(memory, old);
  DeleteDC(memory);
  if (OpenClipboard(w.hwnd) == 0) {
    DeleteObject(image);
    return ClipboardFailure::cannot_open;
  }
  // Emptying comes first, since it makes this window the clipboard's owner.
  EmptyClipboard();
  // Once SetClipboardData succeeds the bitmap belongs to the system and must not be deleted here.
  if (SetClipboardData(CF_BITMAP, image) == nullptr) DeleteObject(image);
  CloseClipboard();
  return ClipboardFailure::none;
}

// Handles what is queued and returns without blocking, so it can also be called in the middle of
// long work.
void Win32Toolkit::pump() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (keyboard_rule(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Toolkit::wait() {
  // Read before the first pump, so that an event posted by a message already in the queue ends the
  // wait instead of being slept through.
  const int before = posted();
  pump();
  while (posted() == before && !main_window_closed()) {
    WaitMessage();
    pump();
  }
}

bool Win32Toolkit::main_window_closed() {
  // Before the first window is made this is false, so "not yet open" does not count as closed.
  return !windows_.empty() && windows_.front().gone;
}

}  // namespace qvn
