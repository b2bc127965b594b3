// The frame language as the model reads it: lists of frames (1-100, 1-10,20-30, 1-100x2, ...)
// as plain sets, and sequence patterns (shot.%04d.exr, shot.####.exr, shot.1-100#.exr) with the
// names that fit them. Nothing here comes from the program's own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::model {

using FrameSet = std::set<std::int64_t>;

// The forms of the language that the program may not read yet: each is refused unless on.
struct FrameForms {
  bool spaces = false;          // "1-10, 20-30"
  bool empty_items = false;     // "1,,3" and a trailing ","
  bool descending = false;      // "10-1"
  bool negative_steps = false;  // "20-1x-5"
  bool y_steps = false;         // "1-10y3": the frames that x3 leaves out
  bool staggered = false;       // "1-10:3": every frame, in another order
};

// The frames a list names, listed one by one; none where the text is no list or names more
// than `most` frames (which the model would not spell out).
std::optional<FrameSet> read_frame_list(std::string_view text, const FrameForms& forms,
                                        std::size_t most);

// A set of frames as spans of the JSON document: its runs of consecutive frames, ascending.
struct FrameItem {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;
};
std::vector<FrameItem> frame_runs(const FrameSet& frames);

// The frames that spans of the JSON document denote, where each span is ascending with a
// positive step and all together name at most `most` frames; none otherwise.
std::optional<FrameSet> frames_of_spans(const std::vector<FrameItem>& spans, std::size_t most);

// "1-10,15,20-30": runs of consecutive frames, ascending; "" for none.
std::string frame_list_line(const FrameSet& frames);

struct PatternForms {
  bool printf_range = false;     // shot.1-100%04d.exr
  bool houdini = false;          // shot.$F4.exr
  bool negative_frames = false;  // shot.-005.exr fits shot.%04d.exr as frame -5
};

struct ModelPattern {
  std::string head;
  std::string tail;
  std::size_t width = 1;             // the fewest digits a frame is written with
  std::optional<std::string> range;  // the range form's frames, as written
};

// A name read as a pattern; none where it holds no mark or is no pattern.
std::optional<ModelPattern> read_pattern(std::string_view name, const PatternForms& forms);

// The frame of a name that fits the pattern and where its text stands: the head, a sign where
// negative frames are on, at least `width` digits (more only without a leading zero), the tail.
struct Fit {
  std::int64_t frame = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t digits = 0;
};
std::optional<Fit> fit_pattern(const ModelPattern& pattern, const std::string& name,
                               const PatternForms& forms);

}  // namespace qvn::model
