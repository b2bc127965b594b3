// qvn-check --watch: follows the folders (trees with -r) while a renderer writes into them, told
// by the system what comes and goes rather than listing again, and writes each change in what
// is missing as it happens. The usual report follows once the watch ends.
#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/sequence_selection.h"

namespace qvn::cli {

// Watches until the frames expected are all there, until --idle passes without an entry coming
// or going, or until the user interrupts; false, having told why on `err`, when the watch could
// not be made or failed.
// A FOLDER whose pattern names a sequence (`selections`) is watched for that sequence alone.
bool follow_folders(const CheckOptions& o, const Selections& selections, System& system,
                    Output& err);

}  // namespace qvn::cli
