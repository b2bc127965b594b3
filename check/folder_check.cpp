#include "check/folder_check.h"

#include "check/serial_sort.h"

namespace qvn {
namespace {

FolderCheck::Outcome outcome_of(GapWalk::Outcome walk) {
  switch (walk) {
    case GapWalk::Outcome::none_missing:
      return FolderCheck::Outcome::none_missing;
    case GapWalk::Outcome::missing:
      return FolderCheck::Outcome::missing;
    case GapWalk::Outcome::too_many:
      break;
  }
  return FolderCheck::Outcome::too_many;
}

}  // namespace

FolderCheck check_folder(FileSystem& fs, const Path& folder, Rule rule, Positions positions,
                         Pacer& pacer) {
  FolderCheck check;
  std::vector<double> serials;
  check.listing = fs.list_folder(folder, [&](std::string_view name) {
    if (const auto serial = extract_serial(name, rule, positions)) serials.push_back(*serial);
    pacer.tick();
  });
  check.serial_count = serials.size();
  if (serials.empty()) return check;
  sort_serials(serials, pacer);
  GapWalk walk = walk_gaps(serials, pacer);
  check.outcome = outcome_of(walk.outcome);
  check.gaps = std::move(walk.gaps);
  check.missing_count = walk.missing_count;
  return check;
}

}  // namespace qvn
