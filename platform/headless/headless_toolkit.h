// A front end without a display: it keeps every window's controls in memory, takes the user's
// part from a script, and records what the program showed, in order. It takes no shortcut that
// a real front end could not: a click while the mouse is captured reaches no control, a drop
// anywhere but on a control that accepts drops is refused, and a modal box waits for its answer.
//
// Script steps are taken in order. Inputs (click, drop, type, close_main, close_progress) arrive
// whenever the program serves the window system, up to the next idle() (the user pausing).
// Answers (ok, save_as, cancel) are taken by the message box or save dialog they close.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit_core.h"

namespace qvn {

class HeadlessToolkit final : public ToolkitCore {
 public:
  // The script.
  HeadlessToolkit& click(std::string control);
  HeadlessToolkit& drop(std::string control, std::vector<std::filesystem::path> paths);
  HeadlessToolkit& type(std::string control, std::string text_utf8);
  HeadlessToolkit& choose_menu_item();
  HeadlessToolkit& close_main();
  HeadlessToolkit& close_progress();
  HeadlessToolkit& idle();
  HeadlessToolkit& ok();
  HeadlessToolkit& save_as(std::filesystem::path path);
  HeadlessToolkit& cancel();
  // Makes the next creation of the named window fail, or the clipboard copy.
  HeadlessToolkit& fail_creation(std::string window, CreateFailure failure);
  HeadlessToolkit& fail_clipboard(ClipboardFailure failure);

  // What the program showed, and the state it left.
  const std::vector<std::string>& log() const { return log_; }
  std::string text_of(std::string_view control) const;
  bool enabled(std::string_view control) const;
  bool is_checked(std::string_view control) const;
  std::vector<std::string> items(std::string_view control) const;
  int pumps() const { return pumps_; }
  bool script_done() const { return script_.empty(); }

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
  bool main_window_closed() override { return main_closed_; }

 protected:
  void show_message_box(WindowId owner, std::string_view text_utf8, std::string_view caption_utf8,
                        Icon icon) override;
  std::optional<std::filesystem::path> show_save_dialog(WindowId owner,
                                                        const SaveDialogDef& def) override;
  const WindowDef& definition(WindowId window) const override;

 private:
  enum class StepKind {
    click,
    drop,
    type,
    menu,
    close_main,
    close_progress,
    idle,
    ok,
    save,
    cancel
  };
  struct Step {
    StepKind kind;
    std::string control;
    std::string text;
    std::vector<std::filesystem::path> paths;  // dropped, or chosen in the save dialog
  };
  struct ControlState {
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::vector<std::string> items;
  };
  struct Window {
    const WindowDef* def = nullptr;
    std::vector<ControlState> controls;
    bool alive = true;
    bool closing = false;
  };

  HeadlessToolkit& add(Step step);
  static bool is_input(StepKind kind);
  // Carries out queued closes, then the inputs up to the next pause; false if none was waiting.
  bool serve_inputs();
  void apply(const Step& step);
  void apply_click(const std::string& name);
  enum class Modal { message_box, save_dialog };
  Step take_answer(Modal modal);
  void finish_closes();
  ControlState& state(ControlRef c);
  const ControlState* find(std::string_view control) const;
  ControlRef main_control(std::string_view name) const;
  const ControlDef& def_of(ControlRef c) const;

  std::vector<Window> windows_;
  std::deque<Step> script_;
  std::vector<std::string> log_;
  std::map<std::string, CreateFailure> creation_failures_;
  ClipboardFailure clipboard_failure_ = ClipboardFailure::none;
  bool main_closed_ = false;
  int pumps_ = 0;
};

}  // namespace qvn
