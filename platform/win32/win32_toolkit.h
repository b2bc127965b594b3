// The toolkit seam on Win32: real windows of registered classes with the standard controls, the
// window menu's own item, drops (of local paths) on the one control that takes them, the keyboard
// rules of the main window applied in the message loop, and boxes and the save dialog that a key
// held down before they appeared does not answer. Native messages only queue events. Only the
// Windows front end includes this.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/toolkit_core.h"

namespace qvn {

class Win32Toolkit final : public ToolkitCore {
 public:
  // `start_show` is the show command the program was started with (WinMain's last argument).
  explicit Win32Toolkit(HINSTANCE instance, int start_show = SW_SHOWNORMAL);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  WindowId create_window(const WindowDef& def, CreateFailure& failure) override;
  void close_window(WindowId window) override;
  void set_text(ControlRef control, std::string_view text_utf8) override;
  std::string text(ControlRef control) override;
  void set_enabled(ControlRef control, bool enabled) override;
  void set_checked(ControlRef control, bool checked) override;
  bool checked(ControlRef control) override;
  void clear_items(ControlRef control) override;
  void add_item(ControlRef control, std::string_view text_utf8) override;
  void set_busy(WindowId window, bool busy) override;
  ClipboardFailure copy_window_image(WindowId window) override;
  void pump() override;
  void wait() override;
  bool main_window_closed() override;

  // For the front end's own tests: the native handles.
  HWND window_handle(WindowId window) const;
  HWND control_handle(ControlRef control) const;

 protected:
  void show_message_box(WindowId owner, std::string_view text_utf8, std::string_view caption_utf8,
                        Icon icon) override;
  std::optional<std::filesystem::path> show_save_dialog(WindowId owner,
                                                        const SaveDialogDef& def) override;
  const WindowDef& definition(WindowId window) const override;
  void release_mouse(WindowId owner) override;
  void hold_mouse(WindowId owner) override;

 private:
  struct Window {
    const WindowDef* def = nullptr;
    HWND hwnd = nullptr;
    std::vector<HWND> controls;
    std::vector<HFONT> fonts;
    std::vector<HBRUSH> brushes;  // per control, or null for the platform's colours
    HBRUSH background = nullptr;
    bool gone = false;
  };

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK drop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(WindowId id, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT colour_control(Window& w, HWND child, HDC dc);
  void make_controls(WindowId id);
  static void free_drawing_objects(Window& w);
  bool keyboard_rule(const MSG& msg);
  void move_focus(Window& w, bool forward);
  int control_index(const Window& w, HWND child) const;
  HWND owner_handle(WindowId owner) const;

  HINSTANCE instance_;
  int main_show_;
  std::vector<Window> windows_;
  HWND pressed_ = nullptr;  // the button held down by Enter
};

}  // namespace qvn
