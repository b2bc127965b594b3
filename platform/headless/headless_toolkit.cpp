/*
 * Plays the user's side of the program from a script, with windows kept as plain records in
 * memory. The script methods queue steps; pump() and wait() pass the inputs among them to apply(),
 * which changes control state and posts events, while a message box or save dialog takes its
 * answer straight from the front of the same queue. A window's id is its index in windows_, from
 * which nothing is erased, and the window created first is the main one that the script and the
 * state queries address. What happens is appended to one shared log, so the order of calls can be
 * read from it.
 */
#include "platform/headless/headless_toolkit.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace qvn {
namespace {

// The primary screen the headless front end pretends to have.
constexpr Rect kScreen{0, 0, 1024, 768};

// The dropped paths as the program receives them. The log is held by reference, so the toolkit
// must outlive every drop it hands out. The destructor writes the release line, which shows when
// the program let go; copying is deleted so that one drop cannot record two releases.
class HeadlessDrop final : public Drop {
 public:
  HeadlessDrop(std::vector<std::filesystem::path> items, std::vector<std::string>& log)
      : items_(std::move(items)), log_(log) {}
  HeadlessDrop(const HeadlessDrop&) = delete;
  HeadlessDrop& operator=(const HeadlessDrop&) = delete;
  ~HeadlessDrop() override { log_.emplace_back("release drop"); }
  std::size_t count() const override { return items_.size(); }
  std::filesystem::path item(std::size_t index) const override { return items_.at(index); }

 private:
  std::vector<std::filesystem::path> items_;
  std::vector<std::string>& log_;
};

std::string_view icon_name(Icon icon) {
  switch (icon) {
    case Icon::information:
      return "information";
    case Icon::exclamation:
      return "exclamation";
    case Icon::warning:
      return "warning";
    case Icon::stop:
      return "stop";
    case Icon::error:
      break;
  }
  return "error";
}

std::string dialog_flags(const SaveDialogDef& def) {
  std::string flags;
  if (def.overwrite_prompt) flags += "overwrite-prompt,";
  if (def.path_must_exist) flags += "path-must-exist,";
  if (def.hide_read_only) flags += "hide-read-only,";
  if (def.keep_current_directory) flags += "keep-current-directory,";
  // Each flag brings its own comma, so the last one is cut off: overwrite_prompt with
  // hide_read_only gives "overwrite-prompt,hide-read-only". The check is needed because pop_back()
  // on an empty string is undefined.
  if (!flags.empty()) flags.pop_back();
  return flags;
}

}  // namespace

HeadlessToolkit& HeadlessToolkit::add(Step step) {
  script_.push_back(std::move(step));
  return *this;
}

HeadlessToolkit& HeadlessToolkit::click(std::string control) {
  return add({StepKind::click, std::move(control), {}, {}});
}
HeadlessToolkit& HeadlessToolkit::drop(std::string control,
                                       std::vector<std::filesystem::path> paths) {
  return add({StepKind::drop, std::move(control), {}, std::move(paths)});
}
HeadlessToolkit& HeadlessToolkit::type(std::string control, std::string text_utf8) {
  return add({StepKind::type, std::move(control), std::move(text_utf8), {}});
}
HeadlessToolkit& HeadlessToolkit::choose_menu_item() {
  return add({StepKind::menu, {}, {}, {}});
}
HeadlessToolkit& HeadlessToolkit::close_main() {
  return add({StepKind::close_main, {}, {}, {}});
}
HeadlessToolkit& HeadlessToolkit::close_progress() {
  return add({StepKind::close_progress, {}, {}, {}});
}
HeadlessToolkit& HeadlessToolkit::idle() {
  return add({StepKind::idle, {}, {}, {}});
}
HeadlessToolkit& HeadlessToolkit::ok() {
  return add({StepKind::ok, {}, {}, {}});
}
HeadlessToolkit& HeadlessToolkit::save_as(std::filesystem::path path) {
  return add({StepKind::save, {}, {}, {std::move(path)}});
}
HeadlessToolkit& HeadlessToolkit::cancel() {
  return add({StepKind::cancel, {}, {}, {}});
}

// Failures are kept by window name until create_window() uses them up; a second call for the same
// name replaces the first.
HeadlessToolkit& HeadlessToolkit::fail_creation(std::string window, CreateFailure failure) {
  creation_failures_[std::move(window)] = failure;
  return *this;
}
HeadlessToolkit& HeadlessToolkit::fail_clipboard(ClipboardFailure failure) {
  clipboard_failure_ = failure;
  return *this;
}

// The definition is kept by pointer, not copied, so it must live as long as the toolkit. A
// scripted failure returns -1 and adds no window, so the next success gets the id the failed one
// would have had.
WindowId HeadlessToolkit::create_window(const WindowDef& def, CreateFailure& failure) {
  const auto scripted = creation_failures_.find(std::string(def.name));
  if (scripted != creation_failures_.end()) {
    failure = scripted->second;
    // Erasing the entry limits the failure to one attempt, so a retry succeeds. The value is read
    // first because erasing invalidates the iterator.
    creation_failures_.erase(scripted);
    log_.push_back("cannot make " + std::string(def.name));
    return -1;
  }
  failure = CreateFailure::none;
  Window window{&def, {}, true, false};
  for (const ControlDef& c : def.controls)
    window.controls.push_back({std::string(c.text_utf8), true, false, {}});
  windows_.push_back(std::move(window));
  const Rect r = centred(kScreen, def.width, def.height);
  log_.push_back("show " + std::string(def.name) + " " + std::to_string(r.left) + "," +
                 std::to_string(r.top) + " " + std::to_string(def.width) + "x" +
                 std::to_string(def.height));
  return static_cast<WindowId>(windows_.size() - 1);
}

// Only marks the window; it stays alive until finish_closes() runs at the next pump, wait or modal
// box. Closing a window twice, or one that the user has already closed, leaves no second line in
// the log.
void HeadlessToolkit::close_window(WindowId window) {
  Window& w = windows_.at(static_cast<std::size_t>(window));
  if (!w.alive || w.closing) return;
  w.closing = true;
  log_.push_back("close " + std::string(w.def->name));
}

const WindowDef& HeadlessToolkit::definition(WindowId window) const {
  return *windows_.at(static_cast<std::size_t>(window)).def;
}

HeadlessToolkit::ControlState& HeadlessToolkit::state(ControlRef c) {
  return windows_.at(static_cast<std::size_t>(c.window))
      .controls.at(static_cast<std::size_t>(c.index));
}

// Changes the stored text without posting CHANGE; only a scripted type step does that.
void HeadlessToolkit::set_text(ControlRef control, std::string_view text_utf8) {
  state(control).text = std::string(text_utf8);
}
std::string HeadlessToolkit::text(ControlRef control) {
  return state(control).text;
}
void HeadlessToolkit::set_enabled(ControlRef control, bool enabled) {
  state(control).enabled = enabled;
}
void HeadlessToolkit::set_checked(ControlRef control, bool checked) {
  state(control).checked = checked;
}
bool HeadlessToolkit::checked(ControlRef control) {
  return state(control).checked;
}
void HeadlessToolkit::clear_items(ControlRef control) {
  state(control).items.clear();
}
void HeadlessToolkit::add_item(ControlRef control, std::string_view text_utf8) {
  state(control).items.emplace_back(text_utf8);
}

void HeadlessToolkit::show_message_box(WindowId owner, std::string_view text_utf8,
                                       std::string_view caption_utf8, Icon icon) {
  // Closes asked for earlier are finished first, so their "gone" lines stand before the box in the
  // log.
  finish_closes();
  const std::string by = owner < 0 ? "" : " by " + std::string(windows_.at(0).def->name);
  log_.push_back("box " + std::string(caption_utf8) + "|" + std::string(text_utf8) + "|" +
                 std::string(icon_name(icon)) + by);
  take_answer(Modal::message_box);
}

std::optional<std::filesystem::path> HeadlessToolkit::show_save_dialog(WindowId /*owner*/,
                                                                       const SaveDialogDef& def) {
  finish_closes();
  log_.push_back("dialog " + std::filesystem::current_path().string() + "|" +
                 std::string(def.preset_name) + "|" + std::string(def.filter_description_utf8) +
                 "|" + std::string(def.filter_pattern) + "|" + dialog_flags(def));
  const Step answer = take_answer(Modal::save_dialog);
  // Both cancel and the user closing the main window come back as no path. A save step is built by
  // save_as() with exactly one path, so front() is valid.
  if (answer.kind != StepKind::save) return std::nullopt;
  return answer.paths.front();
}

// A modal box takes the next step as its answer; the user may also close the main window,
// which takes the box with it.
HeadlessToolkit::Step HeadlessToolkit::take_answer(Modal modal) {
  const char* what = modal == Modal::message_box ? "a message box" : "the save dialog";
  if (script_.empty()) throw std::logic_error(std::string("the script does not answer ") + what);
  Step step = script_.front();
  // The step is checked before it is taken, so a script that does not fit throws with the step
  // still in place. Nothing is skipped to find an answer: an idle or a click standing before the
  // ok is an error here.
  const bool fits =
      step.kind == StepKind::close_main ||
      (modal == Modal::message_box ? step.kind == StepKind::ok
                                   : step.kind == StepKind::save || step.kind == StepKind::cancel);
  if (!fits) throw std::logic_error(std::string("the script's next step does not answer ") + what);
  script_.pop_front();
  if (step.kind == StepKind::close_main) apply(step);
  return step;
}

void HeadlessToolkit::set_busy(WindowId /*window*/, bool busy) {
  record_busy(busy);
  log_.emplace_back(busy ? "busy" : "arrow");
}

ClipboardFailure HeadlessToolkit::copy_window_image(WindowId window) {
  // Taking the scripted failure resets it to none, so only one copy fails. A failed copy leaves no
  // line in the log.
  const ClipboardFailure failure = std::exchange(clipboard_failure_, ClipboardFailure::none);
  if (failure == ClipboardFailure::none) {
    log_.push_back("clipboard " +
                   std::string(windows_.at(static_cast<std::size_t>(window)).def->name));
  }
  return failure;
}

void HeadlessToolkit::pump() {
  ++pumps_;
  serve_inputs();
}

void HeadlessToolkit::wait() {
  ++pumps_;
  // Waiting with nothing to serve would never end, so it throws instead. Once the main window is
  // closed it returns at once, letting the program wind down. Otherwise the step in front can only
  // be an answer with no box open to take it, or the script is empty.
  if (serve_inputs() || main_closed_) return;
  throw std::logic_error(script_.empty()
                             ? "the program waits for the user; the script has ended"
                             : "the program waits for the user; the script answers a box");
}

bool HeadlessToolkit::is_input(StepKind kind) {
  return kind != StepKind::idle && kind != StepKind::ok && kind != StepKind::save &&
         kind != StepKind::cancel;
}

// With click, type, idle, click in the script, one call applies the first two and removes the
// idle; the last click waits for the next call. An idle alone counts as served, so wait() returns
// for it. Closing the main window stops the loop, and inputs after it stay in the script.
bool HeadlessToolkit::serve_inputs() {
  finish_closes();
  bool served = false;
  while (!script_.empty() && is_input(script_.front().kind) && !main_closed_) {
    const Step step = script_.front();
    script_.pop_front();
    apply(step);
    served = true;
  }
  if (!script_.empty() && script_.front().kind == StepKind::idle) {
    script_.pop_front();
    served = true;
  }
  return served;
}

// The records stay in windows_ after this, so ids and control states remain usable. A window the
// user closed in the meantime is no longer alive and gets no "gone" line.
void HeadlessToolkit::finish_closes() {
  for (Window& w : windows_) {
    if (!w.alive || !w.closing) continue;
    w.alive = false;
    log_.push_back("gone " + std::string(w.def->name));
  }
}

ControlRef HeadlessToolkit::main_control(std::string_view name) const {
  if (windows_.empty()) throw std::logic_error("no main window");
  return ControlRef{0, require_control(*windows_.front().def, name)};
}

const ControlDef& HeadlessToolkit::def_of(ControlRef c) const {
  return windows_.at(static_cast<std::size_t>(c.window))
      .def->controls[static_cast<std::size_t>(c.index)];
}

void HeadlessToolkit::apply(const Step& step) {
  switch (step.kind) {
    case StepKind::click:
      apply_click(step.control);
      return;
    case StepKind::drop: {
      const ControlDef& target = def_of(main_control(step.control));
      if ((target.flags & kAcceptsDrops) == 0) {
        log_.push_back("drop refused on " + std::string(target.name));
        return;
      }
      // The drop passes to the receiver of the event, and its release is logged when that owner
      // destroys it.
      post(0, target.name, "DROPFILES", std::make_unique<HeadlessDrop>(step.paths, log_));
      return;
    }
    case StepKind::type: {
      const ControlRef c = main_control(step.control);
      // Typing into a disabled control or while the program is busy is lost without a trace in the
      // log.
      if (busy() || !state(c).enabled) return;
      // The step replaces the whole text, and does so before CHANGE is posted, so that a handler
      // reads the new text.
      state(c).text = step.text;
      post(0, def_of(c).name, "CHANGE");
      return;
    }
    case StepKind::menu:
      if (!busy()) post(0, "", "MENU");
      return;
    case StepKind::close_main:
      // The user's close takes effect at once, without the closing mark that close_window() sets.
      windows_.at(0).alive = false;
      main_closed_ = true;
      log_.emplace_back("closed MAINFORM by the user");
      return;
    case StepKind::close_progress:
      for (Window& w : windows_) {
        // The window is recognised by its frame style, not its name; with none alive the step does
        // nothing.
        if (w.alive && w.def->frame == WindowFrame::popup_sizing) {
          w.alive = false;
          log_.push_back("closed " + std::string(w.def->name) + " by the user");
        }
      }
      return;
    case StepKind::idle:
    case StepKind::ok:
    case StepKind::save:
    case StepKind::cancel:
      return;
  }
}

void HeadlessToolkit::apply_click(const std::string& name) {
  const ControlRef c = main_control(name);
  const WindowDef& def = *windows_[0].def;
  const ControlDef& control = def_of(c);
  // Busy is tested before enabled, so a click during busy is logged even on a disabled control,
  // while a disabled control otherwise ignores it silently.
  if (busy()) {
    log_.push_back("click on " + name + " reached no control");
    return;
  }
  if (!state(c).enabled) return;
  if (control.kind == ControlKind::radio_button) {
    // An automatic radio button clears the others of its group, then selects itself.
    for (const std::size_t i : radio_group(def, static_cast<std::size_t>(c.index)))
      windows_[0].controls[i].checked = false;
    // The group's indices fit the state list because create_window() adds one state per control
    // definition, in order. The selection is settled before ON is posted, so a handler sees the
    // new choice.
    state(c).checked = true;
  }
  const bool button =
      control.kind == ControlKind::push_button || control.kind == ControlKind::radio_button;
  post(0, control.name, button ? "ON" : "CLICK");
}

// Looks in the main window's record, which outlasts the window, so the queries still answer after
// it has closed.
const HeadlessToolkit::ControlState* HeadlessToolkit::find(std::string_view control) const {
  const ControlRef c = main_control(control);
  return &windows_[0].controls[static_cast<std::size_t>(c.index)];
}

std::string HeadlessToolkit::text_of(std::string_view control) const {
  return find(control)->text;
}
bool HeadlessToolkit::enabled(std::string_view control) const {
  return find(control)->enabled;
}
bool HeadlessToolkit::is_checked(std::string_view control) const {
  return find(control)->checked;
}
std::vector<std::string> HeadlessToolkit::items(std::string_view control) const {
  return find(control)->items;
}

}  // namespace qvn
