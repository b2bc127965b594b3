/*
 * Works out how many different numbers a run carries from its ends and its missing count, without
 * going through the names.
 */
#include "cli/few_numbers.h"

namespace qvn::cli {

bool hints_few_numbers(const CheckSettings& settings, bool frames_given) {
  return settings.rule == Rule::leading && !settings.sequences && !settings.expected.first &&
         !settings.expected.last && !frames_given;
}

std::optional<std::uint64_t> few_numbers(const RunCheck& run) {
  const bool counted = run.outcome == RunCheck::Outcome::none_missing ||
                       run.outcome == RunCheck::Outcome::missing ||
                       run.outcome == RunCheck::Outcome::too_many;
  // The leading rule reads whole numbers alone.
  if (!counted || run.smallest.decimals != 0 || run.largest.decimals != 0) return std::nullopt;
  if (run.serial_count < kFewNumbersEntries) return std::nullopt;
  // Every number of the span is carried or missing.
  const std::uint64_t span = static_cast<std::uint64_t>(run.largest.scaled) -
                             static_cast<std::uint64_t>(run.smallest.scaled) + 1;
  // A span over all 64-bit values wraps to 0. The second test keeps `distinct` from wrapping or
  // being 0, which the division below needs.
  if (span == 0 || span <= run.missing_count) return std::nullopt;
  const std::uint64_t distinct = span - run.missing_count;
  // With ends 2 and 4 and 1 missing, `distinct` is 2: 20 entries give 10 and pass, 19 give 9 and
  // do not.
  if (run.serial_count / distinct < kFewNumbersShare) return std::nullopt;
  return distinct;
}

}  // namespace qvn::cli
