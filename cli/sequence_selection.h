// The FOLDER arguments that name one sequence of a folder by a pattern (render/shot.%04d.exr),
// and the options fitted to them; needs the command's System.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/sequence_pattern.h"

namespace qvn::cli {

struct Selection {
  std::string argument;
  std::string folder;  // as given, "." where the argument names none
  std::string name;    // the pattern as given, which the report names the sequence by
  SequencePattern pattern;
  // Why the argument itself could not be opened: what is told where its folder turns out to
  // hold an entry of that very name after all (a link that leads nowhere).
  FsStatus absent;
};

struct [[nodiscard]] Selections {
  std::vector<std::optional<Selection>> by_argument;  // one per FOLDER, none for a folder
  std::string error;  // set where the arguments cannot be checked as given
};

// A FOLDER that is no file or folder but whose last part is a pattern selects that sequence.
// With one, every FOLDER is checked by sequences (as --sequences does), and the frames of a
// range form or of lss's line are the frames expected (as --frames gives them). Refused: a
// pattern with -r, with --output without --json, or with frames given twice; a FOLDER that
// exists nowhere and is no pattern though it holds a pattern's marks.
Selections select_sequences(CheckOptions& o, System& system);

}  // namespace qvn::cli
