// The lines of qvn-check --watch: one a change, as text ("filled 12 (3 missing)", headed by the
// folder where there can be several) or with --json as one JSON object a line.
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

// One change in the folder shown as `folder`, after which `missing` numbers are missing there.
void write_change(Output& out, const WatchLineForm& form, std::string_view folder,
                  const WatchChange& change, std::uint64_t missing);

}  // namespace qvn::cli
