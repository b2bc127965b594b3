// A hint for names whose first digits are no frame number: most entries of a folder carrying
// one number or a few (shot_v002.0001.exr … all read 2 under the leading rule). Needs check/.
#pragma once

#include <cstdint>
#include <optional>

#include "check/folder_check.h"

namespace qvn::cli {

// The hint is given where at least this many entries yield a number, and they are at least this
// many times as many as the different numbers they carry.
inline constexpr std::uint64_t kFewNumbersEntries = 10;
inline constexpr std::uint64_t kFewNumbersShare = 10;

// Whether the leading rule reads the names, with nothing that narrows the run to expected ends:
// then a folder's different numbers follow from its findings, at no cost per name.
bool hints_few_numbers(const CheckSettings& settings, bool frames_given);

// How many different numbers the run's entries carry, where they are so few that the names
// likely carry another number first; none otherwise.
std::optional<std::uint64_t> few_numbers(const RunCheck& run);

}  // namespace qvn::cli
