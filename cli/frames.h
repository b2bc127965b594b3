// Expected frames as render tools write them ("1-100", "1-10,20-30", "1-100x2") and missing
// numbers as the one-line list that render managers take back; needs check/ only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/folder_check.h"
#include "check/run_check.h"

namespace qvn::cli {

// first, first + step, ..., up to last, which is itself a member.
struct FrameSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;
  friend bool operator==(const FrameSpan&, const FrameSpan&) = default;
};

using FrameList = std::vector<FrameSpan>;

// "5", "1-100", "1-100x2", "-10--1", joined by ",", as render tools and managers write them:
// blanks around items and dashes, empty items skipped; a descending range (10-1) or a negative
// step (20-1x-5) walks from its first end, its frames held ascending; "y" keeps the frames "x"
// leaves out (1-10y3: 2,3,5,6,8,9), ":" all of them (1-10:3). None, with `error` set, for
// anything else, subframes (1-5x0.25) too.
std::optional<FrameList> parse_frames(std::string_view text, std::string& error);

// The smallest and largest frame of a list that is not empty.
std::int64_t lowest_frame(const FrameList& frames);
std::int64_t highest_frame(const FrameList& frames);

// The most missing frames of a stepped list (1-100x2) that a run spells out one by one where
// gaps have no bound; a range of every frame (1-100) costs one however long it is.
inline constexpr std::uint64_t kMostSpelledFrames = 10'000'000;

// A run walked from the list's lowest to its highest frame, narrowed to the listed frames: a
// gap keeps only listed numbers, and numbers found between listed frames join the outside
// ones. Runs of fractions, and runs refused or without numbers, stay as they are. More missing
// numbers than `bound` make the run too_many.
void keep_listed_frames(RunCheck& run, const FrameList& frames, std::optional<std::uint64_t> bound);

// The same for a folder's run, or for each of its sequences, whose sums it then adds up again.
void keep_listed_frames(FolderCheck& folder, bool sequences, const FrameList& frames,
                        std::optional<std::uint64_t> bound);

// The frames to render again: the missing ones and the empty ones, ascending and merged (a run
// of fractions keeps its missing numbers alone).
std::vector<NumberRange> frames_to_render(const RunCheck& run);

// "1-10,15,20-30": ascending, merged, "" when nothing is missing.
std::string frame_list_text(const std::vector<NumberRange>& gaps);

}  // namespace qvn::cli
