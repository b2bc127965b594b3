// The window system as the program uses it: every operation the shell needs, and nothing more.
// No toolkit type crosses this header. Every text it shows or returns is UTF-8; a path is a
// native std::filesystem::path.
//
// User actions never run program code inside the toolkit: pump() and wait() hand each one to the
// ToolkitEvents sink, which queues it; the program runs it later, from its own loop.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_def.h"

namespace qvn {

using WindowId = int;

struct ControlRef {
  WindowId window = -1;
  int index = -1;  // into the window definition's controls
};

// The items of one drop, readable until the object goes; the platform releases the drop then.
class Drop {
 public:
  virtual ~Drop() = default;
  virtual std::size_t count() const = 0;
  virtual std::filesystem::path item(std::size_t index) const = 0;
};

// One user action: the window, the control (empty for the window itself) and the event name
// ("ON", "DROPFILES", "CHANGE", "CLICK", "MENU" for the window menu's own item, ...).
struct UserAction {
  WindowId window = -1;
  std::string_view window_name;
  std::string_view control_name;
  std::string_view event;
  std::unique_ptr<Drop> drop;
};

// Thrown at the first look at the window system after the user has closed the main window:
// no further step of the program runs.
struct MainWindowClosed {};

class ToolkitEvents {
 public:
  virtual ~ToolkitEvents() = default;
  virtual void post(UserAction action) = 0;
};

enum class Icon { information, exclamation, warning, stop, error };

// Why a window could not be made.
enum class [[nodiscard]] CreateFailure{none, definition_missing, cannot_load, cannot_open,
                                       no_memory};

enum class [[nodiscard]] ClipboardFailure{none, no_image, no_memory, cannot_open};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Where user actions go; set before the first window is made.
  virtual void set_events(ToolkitEvents* sink) = 0;

  // Makes the window and its controls hidden, centres it on the primary screen, then shows and
  // activates it. Returns the window, or the failure.
  virtual WindowId create_window(const WindowDef& def, CreateFailure& failure) = 0;
  // A close by the program: queued, carried out at the next pump or inside the next modal box.
  // Does nothing for a window that has gone.
  virtual void close_window(WindowId window) = 0;

  virtual ControlRef control(WindowId window, std::string_view name) = 0;
  virtual void set_text(ControlRef control, std::string_view text_utf8) = 0;
  virtual std::string text(ControlRef control) = 0;
  virtual void set_enabled(ControlRef control, bool enabled) = 0;
  // Affects that button alone and raises no event.
  virtual void set_checked(ControlRef control, bool checked) = 0;
  virtual bool checked(ControlRef control) = 0;
  virtual void clear_items(ControlRef control) = 0;
  virtual void add_item(ControlRef control, std::string_view text_utf8) = 0;

  // Modal, with one OK button; owner -1 for a box of its own. The window system is served
  // inside, but no user action is queued for the program's windows meanwhile. Throws
  // MainWindowClosed when the user closed the main window while the box was up.
  void message_box(WindowId owner, std::string_view text_utf8, std::string_view caption_utf8,
                   Icon icon) {
    const bool main_open = !main_window_closed();
    show_message_box(owner, text_utf8, caption_utf8, icon);
    if (main_open && main_window_closed()) throw MainWindowClosed{};
  }
  // Modal; starts in the process's current directory. The chosen path, or nothing when the user
  // cancels or the dialog cannot be shown. Throws as message_box does.
  std::optional<std::filesystem::path> save_dialog(WindowId owner, const SaveDialogDef& def) {
    const bool main_open = !main_window_closed();
    std::optional<std::filesystem::path> chosen = show_save_dialog(owner, def);
    if (main_open && main_window_closed()) throw MainWindowClosed{};
    return chosen;
  }
  // The wait pointer with the mouse captured to the window, or the arrow and the mouse let go.
  virtual void set_busy(WindowId window, bool busy) = 0;
  // Puts a bitmap of the window's own drawing surface (its background) on the clipboard.
  virtual ClipboardFailure copy_window_image(WindowId window) = 0;

  // Handles what the window system has waiting, and returns at once.
  virtual void pump() = 0;
  // Handles the window system's messages until at least one user action has been handed on or
  // the main window has gone, sleeping until the window system has something to hand over.
  virtual void wait() = 0;
  // True once the first window made (the main window) has been destroyed by the user.
  virtual bool main_window_closed() = 0;

 protected:
  // The modal calls themselves; callers go through message_box and save_dialog.
  virtual void show_message_box(WindowId owner, std::string_view text_utf8,
                                std::string_view caption_utf8, Icon icon) = 0;
  virtual std::optional<std::filesystem::path> show_save_dialog(WindowId owner,
                                                                const SaveDialogDef& def) = 0;
};

}  // namespace qvn
