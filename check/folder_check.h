// One check of a folder or of a listing of names: take each name's serial number, then find
// what is missing, outside the expected range or repeated, for the whole or per sequence.
// Needs text/ and the file-system seam only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "check/extraction.h"
#include "check/pacer.h"
#include "check/run_check.h"
#include "check/sequences.h"
#include "platform/file_system.h"

namespace qvn {

struct CheckSettings {
  Rule rule = Rule::leading;
  Positions positions;
  ExpectedRange expected;   // per sequence when sequences is set
  bool duplicates = false;  // find the numbers carried by more than one entry, with the names
  bool sequences = false;   // check each sequence on its own (see Sequence)
  bool empty = false;       // find the numbers whose every entry is zero bytes long
  // More missing numbers than this make a run too_many; none where gaps are told as ranges.
  std::optional<std::uint64_t> missing_bound = kMaxMissing;
};

// The whole folder's findings. With sequences set, `sequences` holds each one's findings and
// the run's own fields hold only their sum: serial_count, missing_count and outside_count add
// up, `outcome` is the most serious one (too_large, too_many, missing, none_missing,
// no_numbers), and the lists are empty; a single counts among the entries that yield a number
// and has nothing missing.
struct FolderCheck : RunCheck {
  FsStatus listing;  // a listing that failed counts as an empty folder here; callers may say more
  std::vector<Sequence> sequences;
  std::vector<Single> singles;  // with sequences set: the names alone in their patterns
};

// Takes names one by one, for folders and for listings read from elsewhere.
class NameCheck {
 public:
  NameCheck(const CheckSettings& settings, Pacer& pacer);
  void add(std::string_view name);
  // A name whose number was taken out elsewhere, its spans in bytes of `name`; `empty` where
  // its entry is zero bytes long.
  void add(std::string_view name, const std::optional<Extracted>& extracted, bool empty = false);
  // `count` entries named as `name` is, its number in `first` and spans alike, carrying the
  // whole numbers from first's on; only where no duplicates are looked for.
  void add_following(std::string_view name, const Extracted& first, std::uint64_t count);
  // The findings so far; the check starts empty again afterwards.
  FolderCheck finish();

 private:
  CheckSettings settings_;
  Pacer& pacer_;
  SerialRun run_;
  SequenceSplit split_;
};

FolderCheck check_folder(FileSystem& fs, const std::filesystem::path& folder,
                         const CheckSettings& settings, Pacer& pacer);

}  // namespace qvn
