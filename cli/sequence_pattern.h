// A sequence named by a pattern, as render tools write one (shot.%04d.exr, shot.####.exr,
// shot.@@@@.exr, shot.$F4.exr, shot.1-100#.exr, shot.1-100%04d.exr, lss's shot.%04d.exr 1-100),
// and which names fit it; needs check/ only.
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
  // The fewest bytes a number is written with, its sign's too, as printf pads: 4 for %04d, $F4,
  // #, #### and @@@@ (0012, -005); 1 for %d, $F and @.
  std::size_t width = 1;
  // The frames of the range form (shot.1-100#.exr) or of lss's line (shot.%04d.exr 1-100).
  std::optional<FrameList> frames;
};

struct [[nodiscard]] PatternParse {
  std::optional<SequencePattern> pattern;
  // Why a name that holds a pattern's marks ("%", "#", "@") is no pattern; empty otherwise.
  std::string error;
};

// A name (no folder in it) read as a pattern; neither pattern nor error where it holds none of
// the marks. Only the strongest kind of mark in a name is read, printf's over Houdini's over
// "#" and "@", and the others stand for themselves: icon@2x.%03d.png is head "icon@2x.".
PatternParse parse_sequence_pattern(std::string_view name);

// The number of a name that fits the pattern, its span in bytes of `name`: the head, a run of
// digits at least `width` long with its sign (longer only without a leading zero, as a renderer
// writes frame 10000 of %04d), then the tail. A "-" is a sign only after a head that ends in "."
// or "_", as the frame rule reads it. Names beginning with "." fit none.
std::optional<Extracted> fit_pattern(const SequencePattern& pattern, std::string_view name);

}  // namespace qvn::cli
