#include "app/main_sequence.h"

#include <array>
#include <filesystem>
#include <new>
#include <string>

#include "app/event_queue.h"
#include "app/settings_file.h"
#include "text/number_read.h"
#include "text/number_text.h"
#include "ui/fatal_error.h"
#include "ui/fatal_report.h"
#include "ui/forms.h"
#include "ui/procedures.h"
#include "ui/program.h"
#include "ui/rule_choices.h"
#include "ui/steps.h"

namespace qvn {
namespace {

std::string_view no_window_text(CreateFailure failure) {
  switch (failure) {
    case CreateFailure::definition_missing:
      return texts::kNoFormData;
    case CreateFailure::cannot_load:
      return texts::kSystemFault;
    case CreateFailure::no_memory:
      return texts::kNoMemory;
    case CreateFailure::cannot_open:
    case CreateFailure::none:
      break;
  }
  return texts::kCannotOpenWindow;
}

std::filesystem::path settings_file(Program& p) {
  return p.fs.entry_of(p.settings_dir, kSettingsFileName);
}

// The report folder as the record spells it: empty where that text would read back as another
// folder (a character that code page 932 cannot hold).
std::string report_dir_text(Program& p) {
  std::string text = p.fs.cp932_text(p.report_dir);
  return p.fs.from_cp932(text).native() == p.report_dir.native() ? text : std::string();
}

void fill_combo(Program& p, ControlRef combo, int first, int last) {
  p.toolkit.clear_items(combo);
  for (int n = first; n <= last; ++n) p.toolkit.add_item(combo, std::to_string(n));
}

// Setting a button raises no event, so the procedure its click would run is run here.
void restore_rule(Program& p, float settings_number) {
  for (const RuleChoice& c : kRuleChoices) {
    if (c.settings_number != settings_number) continue;
    p.toolkit.set_checked(p.controls.*c.radio, true);
    c.on_click(p);
  }
}

// The step of the fatal report for each phase of reading or writing qvn.ini.
int settings_step(SettingsStatus::Phase phase) {
  using Phase = SettingsStatus::Phase;
  struct PhaseStep {
    Phase phase;
    int step;
  };
  static constexpr std::array<PhaseStep, 5> kSteps{{
      {Phase::open, steps::kOpenSettings},
      {Phase::read, steps::kReadSettings},
      {Phase::create, steps::kCreateSettings},
      {Phase::write, steps::kWriteSettings},
      {Phase::close, steps::kCloseSettings},
  }};
  for (const PhaseStep& s : kSteps) {
    if (s.phase == phase) return s.step;
  }
  return steps::kStartUp;
}

void check_settings(const SettingsStatus& s) {
  if (!s.ok()) throw FatalError(settings_step(s.phase), s.code, s.reason);
}

void start_up(Program& p) {
  Toolkit& tk = p.toolkit;
  p.controls = Controls{tk.control(p.main, "edit1"),  tk.control(p.main, "combo1"),
                        tk.control(p.main, "combo2"), tk.control(p.main, "radio1"),
                        tk.control(p.main, "radio2"), tk.control(p.main, "radio3")};
  if (const FsStatus s = p.fs.current_directory(p.settings_dir); !s.ok()) {
    throw FatalError(steps::kCurrentDirectory, s);
  }
  Settings s;
  check_settings(read_settings(p.fs, settings_file(p), s));
  if (!s.report_dir_cp932.empty()) p.report_dir = p.fs.from_cp932(s.report_dir_cp932);
  fill_combo(p, p.controls.combo1, 1, 15);
  fill_combo(p, p.controls.combo2, 5, 10);
  restore_rule(p, s.rule);
  tk.set_text(p.controls.combo1, plain_number_text(s.pos_from));
  tk.set_text(p.controls.combo2, plain_number_text(s.pos_to));
  p.quit_requested = false;
  p.folder_chosen = false;
}

// A combo text read as a number for qvn.ini; one beyond binary64 is kept as 0.
double combo_number(Program& p, ControlRef combo) {
  const NumberRead r = read_number(p.toolkit.text(combo));
  return r.out_of_range ? 0.0 : r.value;
}

// With no button checked the record keeps the position rule, the last of the three.
void shut_down(Program& p) {
  const std::optional<RuleChoice> choice = checked_rule(p);
  const float rule = choice ? choice->settings_number : kRuleChoices.back().settings_number;
  check_settings(write_settings(p.fs, settings_file(p),
                                {rule, report_dir_text(p), combo_number(p, p.controls.combo1),
                                 combo_number(p, p.controls.combo2)}));
}

void copy_image(Program& p, const std::string& title) {
  std::string_view text;
  switch (p.toolkit.copy_window_image(p.main)) {
    case ClipboardFailure::none:
      return;
    case ClipboardFailure::no_image:
      text = texts::kSystemFault;
      break;
    case ClipboardFailure::no_memory:
      text = texts::kNoMemory;
      break;
    case ClipboardFailure::cannot_open:
      text = texts::kCannotOpenClipboard;
      break;
  }
  p.toolkit.message_box(p.main, text, title, Icon::error);
}

void run(Program& p, const QueuedEvent& event, const std::string& title) {
  switch (event.procedure) {
    case Procedure::start_on:
      start_on(p);
      break;
    case Procedure::end_on:
      p.quit_requested = true;
      break;
    case Procedure::edit1_dropfiles:
      edit1_dropfiles(p, event.drop.get());
      break;
    case Procedure::radio1_on:
      radio1_on(p);
      break;
    case Procedure::radio3_on:
      radio3_on(p);
      break;
    case Procedure::copy_image:
      copy_image(p, title);
      break;
  }
}

// One pass of the loop: at most one procedure, and a wait when there is none to run.
void run_next(Program& p, EventQueue& queue, const std::string& title) {
  if (p.toolkit.main_window_closed()) throw MainWindowClosed{};
  if (std::optional<QueuedEvent> event = queue.take()) {
    run(p, *event, title);
    return;
  }
  p.toolkit.wait();
}

// The program ends after the report, whether the user answers it or closes the main window.
int report_fatal(Toolkit& tk, WindowId main, const std::string& title, int step, int code) {
  try {
    tk.message_box(tk.main_window_closed() ? -1 : main, fatal_report_text(step, code), title,
                   Icon::warning);
  } catch (const MainWindowClosed&) {
    return kExitFatal;
  }
  return kExitFatal;
}

int run_main_window(Toolkit& tk, FileSystem& fs, const ProgramOptions& o, WindowId main,
                    EventQueue& queue) {
  Program p{tk, fs, main};
  p.serve_interval = o.serve_interval;
  // Running out of memory names the first step of the sequence that was running.
  int sequence_step = steps::kStartUp;
  try {
    start_up(p);
    sequence_step = steps::kEventLoop;
    while (!p.quit_requested) run_next(p, queue, o.title);
    sequence_step = steps::kShutDown;
    shut_down(p);
    return kExitOk;
  } catch (const FatalError& e) {
    return report_fatal(tk, main, o.title, e.step(), e.code());
  } catch (const std::bad_alloc&) {
    return report_fatal(tk, main, o.title, sequence_step, codes::kOutOfMemory);
  } catch (const MainWindowClosed&) {
    return kExitOk;
  }
}

// Keeps the toolkit from handing actions to a queue that has gone.
struct EventsGuard {
  Toolkit& toolkit;
  ~EventsGuard() { toolkit.set_events(nullptr); }
};

}  // namespace

int run_program(Toolkit& toolkit, FileSystem& fs, const ProgramOptions& options) {
  EventQueue queue;
  const EventsGuard guard{toolkit};
  toolkit.set_events(&queue);
  CreateFailure failure = CreateFailure::none;
  const WindowId main = toolkit.create_window(main_form(), failure);
  if (failure != CreateFailure::none) {
    toolkit.message_box(-1, no_window_text(failure), options.title, Icon::stop);
    return kExitFatal;
  }
  return run_main_window(toolkit, fs, options, main, queue);
}

}  // namespace qvn
