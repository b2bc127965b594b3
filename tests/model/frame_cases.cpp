/*
 * Draws random listings of rendered frames, with options, frame lists and patterns to check them
 * by. next draws sequences for one or two folders, turns their frames into names, and then chooses
 * a pattern, expected ends or a frame list. Which notations may appear is decided by form_enabled,
 * and the same switches are passed on in the case's options, so the text drawn and the forms
 * declared agree. Draws come through a standard distribution, so a seed's cases may differ between
 * standard libraries.
 */
#include "tests/model/frame_cases.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace qvn::model {
namespace {

constexpr const char* kHeads[] = {"shot.", "beauty_", "depth.", "r.v002.", "shot-", "plate "};
// Heads whose bytes are marks of a pattern, or its escape.
constexpr const char* kAwkwardHeads[] = {"a#b.", "icon@2x.", "50%."};
constexpr const char* kTails[] = {".exr", ".png", ".tif", ""};
constexpr std::size_t kPaddings[] = {4, 1, 3, 5};
constexpr const char* kFillers[] = {"log.txt", "notes", "render.ass", "thumbs"};
constexpr const char* kFolders[] = {"", "r", "r/a"};

// Compares whole items between commas, without trimming blanks; the item "all" matches any name.
// The last item ends at names.size(), which puts at past the end and stops the loop.
bool listed_in(std::string_view names, std::string_view name) {
  std::size_t at = 0;
  while (at <= names.size()) {
    const std::size_t comma = std::min(names.find(',', at), names.size());
    if (names.substr(at, comma - at) == name || names.substr(at, comma - at) == "all") return true;
    at = comma + 1;
  }
  return false;
}

template <class T, std::size_t N>
const T& pick(FrameCaseGenerator& g, const T (&items)[N]) {
  return items[g.below(N)];
}

}  // namespace

// The environment can turn a form on but not off: QVN_MODEL_FORMS is read only for a form the
// table leaves disabled. A form absent from the table is off.
bool form_enabled(FrameForm form) {
  for (const FormSwitch& s : kFrameForms) {
    if (s.form != form) continue;
    if (s.enabled) return true;
    const char* more = std::getenv("QVN_MODEL_FORMS");
    return more != nullptr && listed_in(more, s.name);
  }
  return false;
}

FrameForms enabled_list_forms() {
  return FrameForms{
      form_enabled(FrameForm::list_spaces),     form_enabled(FrameForm::list_empty_items),
      form_enabled(FrameForm::list_descending), form_enabled(FrameForm::list_negative_steps),
      form_enabled(FrameForm::list_y_steps),    form_enabled(FrameForm::list_staggered)};
}

PatternForms enabled_pattern_forms() {
  return PatternForms{form_enabled(FrameForm::printf_range), form_enabled(FrameForm::houdini),
                      form_enabled(FrameForm::negative_frames)};
}

// Padding 0 is kept apart because padding - 1 would wrap round to a huge width. Digits longer than
// the width stay whole: 12 at padding 1 is "12".
std::string frame_text(std::int64_t frame, std::size_t padding) {
  std::string digits = std::to_string(frame < 0 ? -frame : frame);
  // printf pads a negative frame with its sign among the width: %04d of -5 is -005.
  const std::size_t width = frame < 0 && padding > 0 ? padding - 1 : padding;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return (frame < 0 ? "-" : "") + digits;
}

// The distribution's range includes both ends, hence n - 1. n must be at least 1, as 0 would wrap
// round to the largest value.
std::uint64_t FrameCaseGenerator::below(std::uint64_t n) {
  return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
}

std::vector<RenderedSequence> FrameCaseGenerator::sequences(bool awkward_heads) {
  std::vector<RenderedSequence> out;
  const bool negative = form_enabled(FrameForm::negative_frames);
  for (std::uint64_t i = 0, n = 1 + below(3); i < n; ++i) {
    RenderedSequence s;
    s.head = awkward_heads && one_in(2) ? pick(*this, kAwkwardHeads) : pick(*this, kHeads);
    s.tail = pick(*this, kTails);
    s.padding = pick(*this, kPaddings);
    const auto first = static_cast<std::int64_t>(below(6)) - (negative ? 3 : 0);
    for (std::int64_t f = first, last = first + static_cast<std::int64_t>(below(12)); f <= last;
         ++f) {
      if (!one_in(4)) s.frames.push_back(f);
    }
    // With each frame left out one time in four, all may be gone. next calls frames.back(), so a
    // sequence must hold at least one.
    if (s.frames.empty()) s.frames.push_back(first);
    out.push_back(std::move(s));
  }
  return out;
}

std::string FrameCaseGenerator::frame_list_text() {
  const FrameForms forms = enabled_list_forms();
  std::string out;
  for (std::uint64_t i = 0, n = 1 + below(3); i < n; ++i) {
    if (i > 0) out += forms.spaces && one_in(2) ? ", " : ",";
    if (forms.empty_items && one_in(4)) out += ",";
    const auto a = static_cast<std::int64_t>(below(14)) - 3;
    const auto b = a + static_cast<std::int64_t>(below(10));
    const std::string step = std::to_string(1 + below(4));
    const std::string ends = std::to_string(a) + "-" + std::to_string(b);
    // With a = -2, b = 3 and step 2 the items can be "-2", "-2-3", "-2-3x2", "3--2", "3--2x-2",
    // "-2-3y2" and "-2-3:2". The ends may be equal, as b is a plus 0 to 9.
    const std::string down = std::to_string(b) + "-" + std::to_string(a);
    // Each form of item: its text before the step's, the step's letter, and whether it is on.
    const struct {
      const std::string& ends;
      const char* letter;
      bool on;
    } kinds[] = {{ends, "", true},
                 {ends, "x", true},
                 {down, "", forms.descending},
                 {down, "x-", forms.negative_steps},
                 {ends, "y", forms.y_steps},
                 {ends, ":", forms.staggered}};
    // Only enabled forms enter the list, so the draw below is even among them and cannot pick one
    // that is off.
    std::vector<std::string> items = {std::to_string(a)};
    for (const auto& k : kinds) {
      if (!k.on) continue;
      std::string item = k.ends;
      if (*k.letter != '\0') item.append(k.letter).append(step);
      items.push_back(std::move(item));
    }
    std::string item = items[below(items.size())];
    // A blank anywhere: between tokens it is skipped, within a number it spoils the list.
    if (forms.spaces && one_in(6)) item.insert(below(item.size() + 1), " ");
    out += item;
  }
  if (forms.empty_items && one_in(4)) out += ",";
  return out;
}

// A percent sign in the head or tail is doubled, so "50%." becomes "50%%."; other characters go in
// as they stand.
std::string FrameCaseGenerator::pattern_for(const RenderedSequence& s) {
  std::string head;
  for (const char c : s.head) head += c == '%' ? "%%" : std::string(1, c);
  std::string tail;
  for (const char c : s.tail) tail += c == '%' ? "%%" : std::string(1, c);
  const std::size_t p = s.padding;
  // Padding 4 offers "%04d", "@@@@", "#" and "####", and "$F4" if that form is on; padding 1
  // offers "%d" and "@", and "$F".
  std::vector<std::string> marks = {p > 1 ? "%0" + std::to_string(p) + "d" : "%d",
                                    std::string(p, '@')};
  if (p == 4) marks.insert(marks.end(), {"#", "####"});
  if (form_enabled(FrameForm::houdini)) marks.push_back(p > 1 ? "$F" + std::to_string(p) : "$F");
  const std::string mark = marks[below(marks.size())];
  const bool runs = mark[0] == '#' || mark[0] == '@';
  const bool ranged =
      runs || mark[0] == '$' || (mark[0] == '%' && form_enabled(FrameForm::printf_range));
  if (!ranged || !one_in(2)) {
    // Now and then as lss writes a sequence: the pattern, a blank and the frames.
    return head + mark + tail + (one_in(5) ? " " + frame_list_text() : "");
  }
  // A range can start below zero only after a head ending in a dot or underscore; after "shot-" or
  // "plate " it starts at 0 to 5.
  const bool signed_start = form_enabled(FrameForm::negative_frames) && !s.head.empty() &&
                            (s.head.back() == '.' || s.head.back() == '_');
  const auto a = static_cast<std::int64_t>(below(6)) - (signed_start ? 3 : 0);
  // fileseq reads a lone frame before its marks as the frames (plate_v2#).
  if (runs && one_in(4)) return head + std::to_string(a) + mark + tail;
  // The end is 1 to 10 above the start, so the range has at least two frames. "shot.", 1 to 7,
  // step 2 and "#" give "shot.1-7x2#".
  std::string range =
      std::to_string(a) + "-" + std::to_string(a + 1 + static_cast<std::int64_t>(below(10)));
  const bool y = form_enabled(FrameForm::list_y_steps) && one_in(2);
  if (one_in(3)) range += (y ? "y" : "x") + std::to_string(2 + below(2));
  return head + range + mark + tail;
}

Case FrameCaseGenerator::next(const FrameShape& shape) {
  Case c;
  Options& o = c.options;
  o.rule = Rule::frame;
  o.sequences = shape.sequences || shape.pattern;
  o.ranges = shape.output == FrameOutput::ranges;
  o.json = shape.output == FrameOutput::json;
  o.frame_list = shape.output == FrameOutput::frame_list;
  o.duplicates = one_in(3);
  // A pattern case is treated as a single real folder, so it has no folder names in its listing
  // and may ask for empty files.
  const bool in_folder = shape.in_folder || shape.pattern;
  o.empty = in_folder && one_in(2);
  o.frame_forms = enabled_list_forms();
  o.pattern_forms = enabled_pattern_forms();
  o.folders_in_listings = !in_folder && form_enabled(FrameForm::listed_folders);
  const std::uint64_t folders = in_folder ? 1 : 1 + below(2);
  std::vector<RenderedSequence> drawn;
  for (std::uint64_t f = 0; f < folders; ++f) {
    // The first folder is "" or "r" and the second "r" or "r/a", so both may be "r" and their
    // sequences then mix.
    const std::string folder = in_folder ? "" : kFolders[(f + below(2)) % std::size(kFolders)];
    // Now and then a pass that rendered nothing: its folder holds only what is no frame.
    const std::vector<RenderedSequence> rendered =
        one_in(4) ? std::vector<RenderedSequence>() : sequences(shape.pattern && one_in(3));
    for (const RenderedSequence& s : rendered) {
      for (const std::int64_t frame : s.frames) {
        Name name = ascii_name(s.head + frame_text(frame, s.padding) + s.tail);
        // A render that failed leaves a file of no bytes.
        name.empty = one_in(5);
        c.listing.emplace_back(folder, name);
      }
    }
    // A folder named as a frame would be, known as one by the path listed under it.
    if (o.folders_in_listings && !rendered.empty() && one_in(3)) {
      // One past the last frame, so the folder's name does not repeat a file of this sequence.
      const RenderedSequence& s = rendered.front();
      const std::string name = s.head + frame_text(s.frames.back() + 1, s.padding) + s.tail;
      c.listing.emplace_back(folder, ascii_name(name));
      const std::string under =
          folder.empty() ? name : std::string(folder).append("/").append(name);
      c.listing.emplace_back(under, ascii_name("log.txt"));
    }
    drawn.insert(drawn.end(), rendered.begin(), rendered.end());
    // A folder that rendered nothing gets a filler without fail; otherwise no entry would mention
    // it.
    if (rendered.empty() || one_in(3))
      c.listing.emplace_back(folder, ascii_name(pick(*this, kFillers)));
  }
  if (shape.pattern) {
    // The pattern of a sequence there, or of one that was never rendered.
    const RenderedSequence s =
        drawn.empty() || one_in(4) ? sequences(false).front() : drawn[below(drawn.size())];
    o.pattern = pattern_for(s);
    // A pattern with its own range already says which frames are wanted, so the case returns
    // before expected ends or a frame list are drawn.
    if (const auto p = read_pattern(*o.pattern, o.pattern_forms); p && p->range) return c;
  }
  // One case in five asks for nothing more. When both ends are set, last is first plus 0 to 11, so
  // they cannot cross.
  switch (below(5)) {
    case 0:
      break;
    case 1:
      o.expected.first = static_cast<std::int64_t>(below(8)) - 2;
      break;
    case 2:
      o.expected.last = static_cast<std::int64_t>(below(14));
      break;
    case 3:
      o.expected.first = static_cast<std::int64_t>(below(8)) - 2;
      o.expected.last = *o.expected.first + static_cast<std::int64_t>(below(12));
      break;
    default:
      o.frames = frame_list_text();
  }
  // Listing order is arbitrary: a folder's entries come as the file system keeps them.
  for (std::size_t i = c.listing.size(); i > 1; --i)
    std::swap(c.listing[i - 1], c.listing[below(i)]);
  return c;
}

}  // namespace qvn::model
