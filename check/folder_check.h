// One check of a folder: list it, take each name's serial number, sort, and walk the gaps.
#pragma once

#include <cstddef>
#include <vector>

#include "check/extraction.h"
#include "check/gap_walk.h"
#include "check/pacer.h"
#include "platform/file_system.h"

namespace qvn {

struct FolderCheck {
  enum class Outcome { no_numbers, none_missing, missing, too_many } outcome = Outcome::no_numbers;
  FsStatus listing;  // a listing that failed counts as an empty folder here; callers may say more
  std::size_t serial_count = 0;
  std::vector<Gap> gaps;
  std::uint64_t missing_count = 0;
};

FolderCheck check_folder(FileSystem& fs, const Path& folder, Rule rule, Positions positions,
                         Pacer& pacer);

}  // namespace qvn
