/*
 * Charges the whole expected range as missing, either to the folder's own check or, for a pattern
 * that matched no sequence, to an entryless sequence added to it. Without both ends or a complete
 * listing, nothing changes.
 */
#include "cli/unfound_frames.h"

#include <algorithm>

namespace qvn::cli {

void miss_unfound_frames(FolderCheck& check, const CheckSettings& settings,
                         const SequencePattern* pattern) {
  const ExpectedRange& e = settings.expected;
  if (!e.first || !e.last || !check.listing.ok()) return;
  if (!settings.sequences || (pattern == nullptr && check.sequences.empty())) {
    return miss_every_expected(check, *e.first, *e.last, settings.missing_bound);
  }
  if (pattern == nullptr || !check.sequences.empty()) return;
  // The renderer pads to the pattern's width; %d and @ pad to none.
  Sequence unrendered{
      pattern->head, pattern->tail, pattern->width > 1 ? pattern->width : 0, false, {}};
  miss_every_expected(unrendered.check, *e.first, *e.last, settings.missing_bound);
  // The folder's totals take in the new sequence before it is moved into the list.
  check.outcome = std::max(check.outcome, unrendered.check.outcome);
  check.missing_count += unrendered.check.missing_count;
  check.sequences.push_back(std::move(unrendered));
}

}  // namespace qvn::cli
