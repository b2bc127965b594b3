// The lines of qvn-check --watch: one a change, as text ("filled 12 (3 missing)", headed by the
// folder where there can be several, and by the pattern with --sequences; "folder gone (3
// missing)" for the folder itself) or with --json as one JSON object a line.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/output.h"
#include "cli/watch_changes.h"

namespace qvn::cli {

struct WatchLineForm {
  bool json = false;
  bool headed = false;  // several folders: each text line names its own
};

// Where a change happened: the folder as shown, and with --sequences the sequence's pattern.
struct WatchedRunName {
  std::string_view folder;
  std::string_view pattern;  // empty without --sequences
};

// A watched folder that went (deleted, or renamed away) or came back (made again).
enum class FolderTurn { gone, back };

// The folder as shown went or came back, after which `missing` numbers are missing there:
// "folder gone (3 missing)".
void write_folder_turn(Output& out, const WatchLineForm& form, std::string_view folder,
                       FolderTurn turn, std::uint64_t missing);

// One change in the run, after which `missing` numbers are missing there.
void write_change(Output& out, const WatchLineForm& form, const WatchedRunName& run,
                  const WatchChange& change, std::uint64_t missing);

}  // namespace qvn::cli
