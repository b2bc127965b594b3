// Where both ends are expected, a folder or a sequence pattern that holds none of the frames
// misses every one of them, so a pass that rendered nothing is not taken for a complete one;
// needs check/ only.
#pragma once

#include "check/folder_check.h"
#include "cli/sequence_pattern.h"

namespace qvn::cli {

// `pattern`: the sequence the folder's check was narrowed to, which then stands in the check
// with no entry; none for a whole folder, which misses the frames itself (by sequences too,
// where it holds no sequence at all).
void miss_unfound_frames(FolderCheck& check, const CheckSettings& settings,
                         const SequencePattern* pattern);

}  // namespace qvn::cli
