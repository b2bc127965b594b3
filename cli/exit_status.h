// The exit statuses of qvn-check and how the findings of many folders add up; needs check/ only.
#pragma once

#include "check/folder_check.h"

namespace qvn::cli {

enum class [[nodiscard]] ExitStatus : int{nothing_missing = 0, found = 1, error = 2,
                                          no_numbers = 3};

// The more serious of two: an error, then something found, then nothing missing, then no
// number at all (so a tree whose upper folders hold no numbered names says what its runs say).
ExitStatus more_serious(ExitStatus a, ExitStatus b);

// One run's status; a run refused as too large or with too many missing numbers is an error.
ExitStatus status_of(const RunCheck& run);

// Whether a folder's findings are its sequences': with --sequences, unless it holds neither a
// sequence nor a single, where the folder's own run tells what frames expected it misses.
bool told_by_sequences(const FolderCheck& folder, bool sequences);

// A folder's: an error when it could not be read, else the most serious of its runs.
ExitStatus status_of(const FolderCheck& folder, bool sequences);

// What a run that wrote one part of a listing (--shard) exits with: its findings are partial and
// only the merge can judge them, so a part fails only where it could not be made.
ExitStatus part_status(ExitStatus whole);

}  // namespace qvn::cli
