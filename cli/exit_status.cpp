/*
 * Ranks exit statuses by seriousness and folds the findings of runs into one status for a folder.
 * The folder form looks at the listing first, then judges either the folder's own run or its
 * sequences one by one, both through the run form.
 */
#include "cli/exit_status.h"

namespace qvn::cli {
namespace {

// no_numbers has the value 3 but ranks 0, so comparing the enum values directly would let it beat
// an error.
int rank(ExitStatus s) {
  switch (s) {
    case ExitStatus::no_numbers:
      return 0;
    case ExitStatus::nothing_missing:
      return 1;
    case ExitStatus::found:
      return 2;
    case ExitStatus::error:
      break;
  }
  return 3;
}

}  // namespace

ExitStatus more_serious(ExitStatus a, ExitStatus b) {
  return rank(a) >= rank(b) ? a : b;
}

ExitStatus status_of(const RunCheck& run) {
  switch (run.outcome) {
    case RunCheck::Outcome::no_numbers:
      return ExitStatus::no_numbers;
    case RunCheck::Outcome::none_missing:
      // Even with no gap, a duplicate or an entry in `empty` makes the status found.
      return run.duplicates.empty() && run.empty.empty() ? ExitStatus::nothing_missing
                                                         : ExitStatus::found;
    case RunCheck::Outcome::missing:
      return ExitStatus::found;
    case RunCheck::Outcome::too_many:
    case RunCheck::Outcome::too_large:
      break;
  }
  return ExitStatus::error;
}

bool told_by_sequences(const FolderCheck& folder, bool sequences) {
  return sequences && (!folder.sequences.empty() || !folder.singles.empty());
}

ExitStatus status_of(const FolderCheck& folder, bool sequences) {
  if (!folder.listing.ok()) return ExitStatus::error;
  if (!told_by_sequences(folder, sequences)) return status_of(static_cast<const RunCheck&>(folder));
  // Singles alone give nothing_missing; without them the start is the lowest rank, so the
  // sequences decide.
  ExitStatus status = folder.singles.empty() ? ExitStatus::no_numbers : ExitStatus::nothing_missing;
  for (const Sequence& s : folder.sequences) status = more_serious(status, status_of(s.check));
  return status;
}

ExitStatus part_status(ExitStatus whole) {
  return whole == ExitStatus::error ? whole : ExitStatus::nothing_missing;
}

}  // namespace qvn::cli
