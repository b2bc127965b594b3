// Random cases in the frame language for comparing qvn-check with the model: render sequences
// with gaps, lists of expected frames, passes that rendered nothing, patterns given back.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/model/model_compare.h"

namespace qvn::model {

// Each form of the frame language that the command may not read yet. A form whose switch is
// off is never drawn; the model reads every form, so turning one on compares it at once.
enum class FrameForm {
  list_spaces,          // --frames "1-10, 20-30"
  list_empty_items,     // --frames "1,,3,"
  list_descending,      // --frames 10-1
  list_negative_steps,  // --frames 20-1x-5
  list_y_steps,         // --frames 1-10y3
  list_staggered,       // --frames 1-10:3
  negative_frames,      // shot.-005.exr is frame -5
  printf_range,         // shot.1-100%04d.exr
  houdini,              // shot.$F4.exr
  listed_folders,       // r/shot.0003.exr listed with a path under it is a folder, no frame
};

struct FormSwitch {
  FrameForm form;
  bool enabled;
  const char* name;
};

// Switched on as the command learns each form.
inline constexpr FormSwitch kFrameForms[] = {
    {FrameForm::list_spaces, true, "list_spaces"},
    {FrameForm::list_empty_items, true, "list_empty_items"},
    {FrameForm::list_descending, true, "list_descending"},
    {FrameForm::list_negative_steps, true, "list_negative_steps"},
    {FrameForm::list_y_steps, true, "list_y_steps"},
    {FrameForm::list_staggered, true, "list_staggered"},
    {FrameForm::negative_frames, true, "negative_frames"},
    {FrameForm::printf_range, true, "printf_range"},
    {FrameForm::houdini, true, "houdini"},
    {FrameForm::listed_folders, true, "listed_folders"},
};

// Whether a form is switched on; QVN_MODEL_FORMS (names joined by ",", or "all") turns more
// on for one run, to see where the command stands.
bool form_enabled(FrameForm form);

// The model's reading of the forms switched on.
FrameForms enabled_list_forms();
PatternForms enabled_pattern_forms();

enum class FrameOutput { text, ranges, json, frame_list };

// What a family of frame cases has in common.
struct FrameShape {
  bool sequences = false;
  FrameOutput output = FrameOutput::text;
  bool pattern = false;  // a pattern in place of the folder
  // Real files in one folder (so --empty reads their lengths), not a listing; always with a
  // pattern.
  bool in_folder = false;
};

// A rendered sequence: its head, tail and padding, and the frames it holds.
struct RenderedSequence {
  std::string head;
  std::string tail;
  std::size_t padding = 4;
  std::vector<std::int64_t> frames;
};

class FrameCaseGenerator {
 public:
  explicit FrameCaseGenerator(std::uint64_t seed) : rng_(seed) {}
  Case next(const FrameShape& shape);
  // A folder of a few sequences with gaps, and now and then a file or folder that is no frame.
  std::vector<RenderedSequence> sequences(bool awkward_heads);
  std::string frame_list_text();
  std::uint64_t below(std::uint64_t n);  // 0 .. n-1
  bool one_in(std::uint64_t n) { return below(n) == 0; }

 private:
  std::string pattern_for(const RenderedSequence& s);
  std::mt19937_64 rng_;
};

// A frame number as a sequence of that padding names it.
std::string frame_text(std::int64_t frame, std::size_t padding);

}  // namespace qvn::model
