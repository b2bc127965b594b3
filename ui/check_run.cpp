#include <array>

#include "check/folder_check.h"
#include "text/number_read.h"
#include "ui/fatal_error.h"
#include "ui/forms.h"
#include "ui/procedures.h"
#include "ui/report_save.h"
#include "ui/rule_choices.h"
#include "ui/steps.h"

namespace qvn {
namespace {

using Outcome = FolderCheck::Outcome;

void show_progress(Program& p) {
  CreateFailure failure = CreateFailure::none;
  const WindowId window = p.toolkit.create_window(progress_form(), failure);
  if (failure != CreateFailure::none) {
    throw FatalError(steps::kShowProgress, failure == CreateFailure::no_memory
                                               ? codes::kOutOfMemory
                                               : codes::kCannotOpen);
  }
  p.progress = window;
}

// Every end of a run keeps this order: the progress window goes, then the pointer and the
// mouse come back, and only then may a message follow.
void end_run(Program& p) {
  if (p.progress) p.toolkit.close_window(*p.progress);
  p.progress.reset();
  p.toolkit.set_busy(p.main, false);
}

Rule rule_in_force(Program& p) {
  const std::optional<RuleChoice> choice = checked_rule(p);
  return choice ? choice->rule : Rule::none;
}

float position_in(Program& p, ControlRef combo) {
  return to_single(read_number(p.toolkit.text(combo)).value);
}

// While the run holds the mouse no control can change, so the rule and the positions are read
// once for all entries.
Positions positions_in_force(Program& p, Rule rule) {
  if (rule != Rule::position) return {};
  return Positions{position_in(p, p.controls.combo1), position_in(p, p.controls.combo2)};
}

// What a run that writes no report says at its end; nothing for a run that has missing numbers
// to report.
const texts::Message* closing_message(Outcome outcome) {
  struct Closing {
    Outcome outcome;
    const texts::Message& message;
  };
  static constexpr std::array<Closing, 4> kClosings{{
      {Outcome::no_numbers, texts::kNoFiles},
      {Outcome::too_many, texts::kTooManyMissing},
      {Outcome::too_large, texts::kTooLarge},
      {Outcome::none_missing, texts::kNothingMissing},
  }};
  for (const Closing& c : kClosings) {
    if (c.outcome == outcome) return &c.message;
  }
  return nullptr;
}

void report(Program& p, const FolderCheck& check, Pacer& pacer) {
  // A report folder that has gone leaves the current directory, and REPORT_DIR, as they are.
  if (!p.report_dir.empty()) (void)p.fs.change_directory(p.report_dir);
  const std::optional<std::filesystem::path> chosen =
      p.toolkit.save_dialog(p.main, report_dialog());
  if (!chosen) {
    end_run(p);
    return;
  }
  const std::filesystem::path target =
      save_report(p.fs, *chosen, p.fs.cp932_text(p.folder_path), check.gaps, pacer);
  end_run(p);
  p.tell(texts::kDone);
  p.report_dir = p.fs.folder_of(target);
}

}  // namespace

void start_on(Program& p) {
  if (!p.folder_chosen) {
    p.tell(texts::kNoFolder);
    return;
  }
  show_progress(p);
  p.toolkit.set_busy(p.main, true);
  p.serve();
  Pacer pacer = p.pacer();
  const Rule rule = rule_in_force(p);
  const FolderCheck check =
      check_folder(p.fs, p.folder_path,
                   CheckSettings{rule, positions_in_force(p, rule), {}, false, false}, pacer);
  const texts::Message* closing = closing_message(check.outcome);
  if (closing == nullptr) {
    report(p, check, pacer);
    return;
  }
  end_run(p);
  p.tell(*closing);
}

}  // namespace qvn
