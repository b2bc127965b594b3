/*
 * Sets up what a check run starts from: a drop supplies the folder path and the flag that start_on
 * tests, and the radio procedures switch the two position boxes off or on.
 */
#include "ui/fatal_error.h"
#include "ui/procedures.h"
#include "ui/steps.h"

namespace qvn {

void edit1_dropfiles(Program& p, const Drop* drop) {
  if (drop == nullptr || drop->count() == 0) {
    throw FatalError(steps::kTakeDroppedItem, codes::kBadCall);
  }
  std::filesystem::path full;
  if (const FsStatus s = p.fs.full_path(drop->item(0), full); !s.ok()) {
    // Only out_of_memory keeps a code of its own, 7; other file-system failures here are reported
    // as kBadCall, 5.
    const int code = s.code == FsCode::out_of_memory ? codes::kOutOfMemory : codes::kBadCall;
    throw FatalError(steps::kFullPathOfItem, code, s.reason);
  }
  p.folder_path = std::move(full);
  p.toolkit.set_text(p.controls.edit1, p.fs.display_text(p.folder_path));
  p.folder_chosen = true;
}

void radio1_on(Program& p) {
  p.toolkit.set_enabled(p.controls.combo1, false);
  p.toolkit.set_enabled(p.controls.combo2, false);
}

void radio3_on(Program& p) {
  p.toolkit.set_enabled(p.controls.combo1, true);
  p.toolkit.set_enabled(p.controls.combo2, true);
}

}  // namespace qvn
