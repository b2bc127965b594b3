// A sequence named by a pattern, as render tools write one (shot.%04d.exr, shot.####.exr,
// shot.@@@@.exr, shot.1-100#.exr), and which names fit it; needs check/ only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/extraction.h"
#include "cli/frames.h"

namespace qvn::cli {

struct SequencePattern {
  std::string head;  // the bytes before the number, "%%" read as "%"
  std::string tail;  // the bytes after it
  // The fewest digits a number is written with: 4 for %04d, #, #### and @@@@; 1 for %d and @.
  std::size_t width = 1;
  std::optional<FrameList> frames;  // the frames of the range form, shot.1-100#.exr
};

struct [[nodiscard]] PatternParse {
  std::optional<SequencePattern> pattern;
  // Why a name that holds a pattern's marks ("%", "#", "@") is no pattern; empty otherwise.
  std::string error;
};

// A name (no folder in it) read as a pattern; neither pattern nor error where it holds none of
// the marks.
PatternParse parse_sequence_pattern(std::string_view name);

// The number of a name that fits the pattern, its span in bytes of `name`: the head, a run of
// digits at least `width` long (longer only without a leading zero, as a renderer writes frame
// 10000 of %04d), then the tail. Names beginning with "." fit none.
std::optional<Extracted> fit_pattern(const SequencePattern& pattern, std::string_view name);

}  // namespace qvn::cli
