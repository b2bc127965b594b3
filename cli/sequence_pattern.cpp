#include "cli/sequence_pattern.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cli/messages.h"

namespace qvn::cli {
namespace {

// A run of more digits than this never holds a number exactly.
constexpr std::size_t kMostDigits = 18;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// How a mark claims a name's frame. Where a name holds marks of several kinds, only the
// strongest kind marks the frame and the others stand for themselves, so that what --sequences
// shows of icon@2x.001.png or a#b.0001.exr, always in printf's form, names that sequence again.
enum class Kind { padding, houdini, printf_style };

// One frame number's mark read at the front of `text`: how many bytes it takes and the width it
// asks for, or why it is none; no size and no error where the text is no mark after all.
struct Mark {
  std::size_t size = 0;
  std::size_t width = 0;
  std::string error;
};

Mark refused(std::string why) {
  return Mark{0, 0, std::move(why)};
}

Mark too_wide(const std::string& shown) {
  return refused(trf("%1 is wider than the %2 digits a number is held exactly in",
                     {shown, std::to_string(kMostDigits)}));
}

// "%d" or "%0Nd"; "%%" is taken by the caller as a "%".
Mark printf_mark(std::string_view text) {
  std::size_t i = 1;
  while (i < text.size() && is_digit(text[i])) ++i;
  const std::string_view digits = text.substr(1, i - 1);
  if (i == text.size() || text[i] != 'd') {
    return refused(std::string(tr(R"("%" begins no frame number (%d or %04d; %% for a "%"))")));
  }
  const std::string shown(text.substr(0, i + 1));
  if (digits.empty()) return Mark{2, 1, {}};
  if (digits.front() != '0') {
    return refused(trf("%1 pads with blanks, which frame names do not hold; write %2",
                       {shown, "%0" + std::string(digits) + "d"}));
  }
  std::size_t width = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), width);
  if (width == 0) return refused(trf("%1 gives no width; write %2", {shown, "%d"}));
  if (width > kMostDigits) return too_wide(shown);
  return Mark{i + 1, width, {}};
}

// Houdini's "$F" (unpadded) and "$F2" to "$F9" (padded to that width); "$" before anything
// else, "$FF" or "$F_start" too, is another variable's, or the name's own.
Mark houdini_mark(std::string_view text) {
  if (text.size() < 2 || text[1] != 'F') return {};
  if (text.size() == 2) return Mark{2, 1, {}};
  const char next = text[2];
  if (next >= '1' && next <= '9') return Mark{3, static_cast<std::size_t>(next - '0'), {}};
  const bool word =
      next == '_' || is_digit(next) || (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z');
  return word ? Mark{} : Mark{2, 1, {}};
}

// A run of "#" (four digits each to fileseq, one each to Nuke) or of "@" (one digit each).
Mark padding_mark(std::string_view text) {
  const std::size_t size = std::min(text.find_first_not_of("#@"), text.size());
  const std::string_view run = text.substr(0, size);
  const std::size_t hashes = static_cast<std::size_t>(std::count(run.begin(), run.end(), '#'));
  const std::string shown(run);
  if (hashes > 0 && hashes < size) {
    return refused(trf(R"(%1 mixes "#" and "@"; write @ for each digit)", {shown}));
  }
  if (hashes == 0) return size > kMostDigits ? too_wide(shown) : Mark{size, size, {}};
  // One "#" is four digits to fileseq, "####" four to Nuke; any other run means 4 digits a "#"
  // to one and 1 to the other, so it is refused rather than guessed.
  if (size == 1 || size == 4) return Mark{size, 4, {}};
  return refused(trf(
      "%1 is %2 digits to Nuke and %3 to fileseq; write @ for each digit, or %4",
      {shown, std::to_string(size), std::to_string(4 * size), "%0" + std::to_string(size) + "d"}));
}

struct MarkReader {
  char first;
  Kind kind;
  Mark (*read)(std::string_view text);
};

constexpr std::array<MarkReader, 4> kMarks{{
    {'%', Kind::printf_style, printf_mark},
    {'$', Kind::houdini, houdini_mark},
    {'#', Kind::padding, padding_mark},
    {'@', Kind::padding, padding_mark},
}};

const MarkReader* mark_reader(char c) {
  const auto* const it =
      std::find_if(kMarks.begin(), kMarks.end(), [&](const MarkReader& m) { return m.first == c; });
  return it == kMarks.end() ? nullptr : &*it;
}

// The mark read at byte `i` of `name`, or none where no mark begins there.
const MarkReader* mark_at(std::string_view name, std::size_t i, Mark& mark) {
  const MarkReader* reader = mark_reader(name[i]);
  if (reader == nullptr) return nullptr;
  mark = reader->read(name.substr(i));
  return mark.size == 0 && mark.error.empty() ? nullptr : reader;
}

// The strongest kind of mark in `name`, or none ("%%" is no mark but a "%").
std::optional<Kind> strongest_mark(std::string_view name) {
  std::optional<Kind> strongest;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.substr(i, 2) == "%%") {
      ++i;
      continue;
    }
    Mark mark;
    const MarkReader* reader = mark_at(name, i, mark);
    if (reader != nullptr) strongest = std::max(strongest.value_or(reader->kind), reader->kind);
  }
  return strongest;
}

// The frames of the range form at the end of `head` (shot.1-100x2 before "#" or "%04d"), which
// it then leaves; an error where they do not read as frames. A run that ends in "-" or "," is
// the head's own (shot010-####.exr). printf's and Houdini's marks take a range only where it
// ends in a digit and holds a "-" or a ",", so that no head the frame rule leaves (a1-2x before
// 0001) reads as one; fileseq's take one frame too (plate_v2#.exr).
std::string take_range(std::string& head, Kind kind, std::optional<FrameList>& frames) {
  const std::size_t run = head.find_last_not_of("0123456789,-xy:");
  std::size_t begin = run == std::string::npos ? 0 : run + 1;
  while (begin < head.size() && !is_digit(head[begin]) && !is_frame_sign(head, begin)) ++begin;
  if (begin == head.size() || head.back() == '-' || head.back() == ',') return {};
  const std::string_view range = std::string_view(head).substr(begin);
  const bool listed = is_digit(head.back()) && range.find_first_of("-,") != std::string_view::npos;
  if (kind != Kind::padding && !listed) return {};
  std::string error;
  frames = parse_frames(range, error);
  if (!frames) return trf("the frames before the number: %1", {error});
  head.resize(begin);
  return {};
}

// The frames that lss writes after a pattern and a blank (shot.%04d.exr 1-100), taken from the
// tail where what follows its first blank reads as frames; else the blank is the name's own.
std::string take_listed_frames(SequencePattern& pattern) {
  const std::size_t blank = pattern.tail.find(' ');
  if (blank == std::string::npos) return {};
  std::string error;
  std::optional<FrameList> listed =
      parse_frames(std::string_view(pattern.tail).substr(blank + 1), error);
  if (!listed) return {};
  if (pattern.frames) {
    return std::string(tr("the frames are given twice, before the number and after the name"));
  }
  pattern.frames = std::move(listed);
  pattern.tail.resize(blank);
  return {};
}

}  // namespace

PatternParse parse_sequence_pattern(std::string_view name) {
  const std::optional<Kind> kind = strongest_mark(name);
  if (!kind) return {};
  SequencePattern pattern;
  std::string text;  // the head until the mark is found, then the tail
  bool found = false;
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i, 2) == "%%") {
      text.push_back('%');
      i += 2;
      continue;
    }
    Mark mark;
    const MarkReader* reader = mark_at(name, i, mark);
    if (reader == nullptr || reader->kind != *kind) {
      text.push_back(name[i++]);
      continue;
    }
    if (!mark.error.empty()) return PatternParse{std::nullopt, mark.error};
    if (found) {
      return PatternParse{std::nullopt, std::string(tr("more than one frame number in one name"))};
    }
    found = true;
    pattern.head = std::move(text);
    text.clear();
    pattern.width = mark.width;
    if (std::string error = take_range(pattern.head, *kind, pattern.frames); !error.empty()) {
      return PatternParse{std::nullopt, error};
    }
    i += mark.size;
  }
  pattern.tail = std::move(text);
  if (std::string error = take_listed_frames(pattern); !error.empty()) {
    return PatternParse{std::nullopt, error};
  }
  return PatternParse{std::move(pattern), {}};
}

namespace {

std::optional<Extracted> fit_unmarked(const SequencePattern& pattern, std::string_view name) {
  const std::size_t ends = pattern.head.size() + pattern.tail.size();
  if (name.empty() || name.front() == '.' || name.size() <= ends) return std::nullopt;
  if (!name.starts_with(pattern.head) || !name.ends_with(pattern.tail)) return std::nullopt;
  const std::string_view text = name.substr(pattern.head.size(), name.size() - ends);
  // A sign only where the frame rule reads one, after the head's "." or "_".
  const bool negative = text.front() == '-';
  if (negative && !is_frame_sign(name, pattern.head.size())) return std::nullopt;
  std::optional<Extracted> e = read_frame_text(text);
  if (!e) return std::nullopt;
  // Wider than the width only where the number needs it: %04d writes 10000 and -1000, never
  // 00001 or -0001.
  const bool zero_first = text[negative ? 1 : 0] == '0';
  if (text.size() < pattern.width || (text.size() > pattern.width && zero_first)) {
    return std::nullopt;
  }
  e->begin += pattern.head.size();
  e->end += pattern.head.size();
  return e;
}

}  // namespace

std::optional<Extracted> fit_pattern(const SequencePattern& pattern, std::string_view name) {
  if (std::optional<Extracted> e = fit_unmarked(pattern, name)) return e;
  // A second copy, "shot.0012 (1).exr", belongs to its sequence, as --sequences counts it.
  Extracted mark;
  mark.end = pattern.head.size();
  find_copy_mark(name, mark);
  if (mark.mark_end == 0) return std::nullopt;
  const std::string unmarked =
      std::string(name.substr(0, mark.mark_begin)).append(name.substr(mark.mark_end));
  std::optional<Extracted> e = fit_unmarked(pattern, unmarked);
  if (e) {
    e->mark_begin = mark.mark_begin;
    e->mark_end = mark.mark_end;
  }
  return e;
}

}  // namespace qvn::cli
