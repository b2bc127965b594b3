#include "tests/model/model_frames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/model/model_number.h"
#include "tests/model/model_run.h"

namespace qvn::model {
namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

std::vector<std::string> split_at_commas(std::string_view text) {
  std::vector<std::string> items(1);
  for (const char c : text) {
    if (c == ',') {
      items.emplace_back();
    } else {
      items.back().push_back(c);
    }
  }
  return items;
}

std::string trimmed(const std::string& item) {
  const std::size_t begin = item.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return item.substr(begin, item.find_last_not_of(' ') + 1 - begin);
}

std::size_t past_blanks(const std::string& text, std::size_t at, bool blanks) {
  while (blanks && at < text.size() && text[at] == ' ') ++at;
  return at;
}

// A whole number at `at` of `text` ("-" and digits, at most 18 of them), with the blanks around
// it where `blanks`; moves `at` past it.
std::optional<std::int64_t> number_at(const std::string& text, std::size_t& at, bool blanks) {
  at = past_blanks(text, at, blanks);
  const bool negative = at < text.size() && text[at] == '-';
  std::size_t end = at + (negative ? 1 : 0);
  const std::size_t digits_begin = end;
  while (end < text.size() && digit(text[end])) ++end;
  if (end == digits_begin || end - digits_begin > 18) return std::nullopt;
  const auto value =
      whole_of_digits(std::string_view(text).substr(digits_begin, end - digits_begin), negative);
  if (value) at = past_blanks(text, end, blanks);
  return value;
}

// One item's frames, added to `out`; false where it is no item.
bool add_item(const std::string& item, const FrameForms& forms, std::size_t most, FrameSet& out) {
  std::size_t at = 0;
  const bool blanks = forms.spaces;  // around each number, so around every token
  const auto first = number_at(item, at, blanks);
  if (!first) return false;
  if (at == item.size()) {
    out.insert(*first);
    return true;
  }
  if (item[at++] != '-') return false;
  const auto last = number_at(item, at, blanks);
  if (!last) return false;
  char kind = 'x';
  std::int64_t step = 1;
  if (at < item.size()) {
    kind = item[at++];
    const auto s = number_at(item, at, blanks);
    if (!s || at != item.size() || *s == 0) return false;
    step = *s;
  }
  const bool allowed = (kind == 'x' && (step > 0 || forms.negative_steps)) ||
                       (kind == 'y' && forms.y_steps && step > 0) ||
                       (kind == ':' && forms.staggered && step > 0);
  if (!allowed || (*first > *last && !forms.descending)) return false;
  const Wide low = std::min(*first, *last);
  const Wide high = std::max(*first, *last);
  if (high - low >= static_cast<Wide>(most)) return false;
  // From the first frame toward the last, a step's length at a time.
  const Wide stride = step < 0 ? -Wide{step} : Wide{step};
  FrameSet stepped;
  for (Wide k = 0; k <= (high - low) / stride; ++k) {
    stepped.insert(
        static_cast<std::int64_t>(*first <= *last ? *first + k * stride : *first - k * stride));
  }
  for (Wide f = low; f <= high; ++f) {
    const bool on_step = stepped.contains(static_cast<std::int64_t>(f));
    if ((kind == 'x' && on_step) || (kind == 'y' && !on_step) || kind == ':') {
      out.insert(static_cast<std::int64_t>(f));
    }
  }
  return true;
}

// A mark's width, where `text` begins with one: %d, %0Nd, a run of # or of @, $F or $FN.
struct Mark {
  std::size_t size = 0;
  std::size_t width = 0;
};

std::optional<Mark> printf_mark(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && digit(text[end])) ++end;
  if (end == text.size() || text[end] != 'd') return std::nullopt;
  const std::string_view digits = text.substr(1, end - 1);
  if (digits.empty()) return Mark{2, 1};
  if (digits.front() != '0') return std::nullopt;
  // The flag's "0" and any more zeros before the width say the same.
  const std::string_view significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  if (significant.empty() || significant.size() > 2) return std::nullopt;
  const auto width = whole_of_digits(significant, false);
  if (!width || *width > 18) return std::nullopt;
  return Mark{end + 1, static_cast<std::size_t>(*width)};
}

std::optional<Mark> run_mark(std::string_view text) {
  const char c = text.front();
  std::size_t size = 0;
  while (size < text.size() && text[size] == c) ++size;
  if (size < text.size() && (text[size] == '#' || text[size] == '@')) return std::nullopt;
  if (c == '@') return size > 18 ? std::nullopt : std::optional<Mark>(Mark{size, size});
  if (size != 1 && size != 4) return std::nullopt;  // 1 and 4 digits each to different tools
  return Mark{size, 4};
}

// $F unpadded, $F1 to $F9 padded to that width; $F before a letter, "_" or "0" names another
// variable and is no mark.
std::optional<Mark> houdini_mark(std::string_view text) {
  if (text.substr(0, 2) != "$F") return std::nullopt;
  const char next = text.size() > 2 ? text[2] : '\0';
  if (next >= '1' && next <= '9') return Mark{3, static_cast<std::size_t>(next - '0')};
  const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
  if (letter || next == '_' || next == '0') return std::nullopt;
  return Mark{2, 1};
}

// Kinds of mark, weakest first: only the strongest kind in a name marks the frame.
enum class MarkKind { none, run, houdini, printf };

MarkKind kind_at(std::string_view text, const PatternForms& forms) {
  if (text.front() == '%') return MarkKind::printf;
  if (text.front() == '#' || text.front() == '@') return MarkKind::run;
  return forms.houdini && houdini_mark(text) ? MarkKind::houdini : MarkKind::none;
}

std::optional<Mark> mark_of(MarkKind kind, std::string_view text) {
  if (kind == MarkKind::printf) return printf_mark(text);
  return kind == MarkKind::run ? run_mark(text) : houdini_mark(text);
}

MarkKind strongest_kind(std::string_view name, const PatternForms& forms) {
  MarkKind strongest = MarkKind::none;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.substr(i, 2) == "%%") {
      ++i;
    } else {
      strongest = std::max(strongest, kind_at(name.substr(i), forms));
    }
  }
  return strongest;
}

// A "-" that is a frame's sign: after "." or "_", before a digit.
bool sign_at(const std::string& text, std::size_t at) {
  return text[at] == '-' && at > 0 && (text[at - 1] == '.' || text[at - 1] == '_') &&
         at + 1 < text.size() && digit(text[at + 1]);
}

// The range form's frames: the bytes of a frame list that end the head, from its first digit
// or sign on (a "-" before that is the head's own, as in shot-1-100#); the head then ends
// before them. Before printf's or Houdini's mark the bytes must be a list of more than one
// item or a span, or they are the head's own (a1-2x before 0001).
std::optional<std::string> take_range(std::string& head, bool needs_span, bool signs) {
  std::size_t begin = head.size();
  while (begin > 0 &&
         std::string_view("0123456789-xy:,").find(head[begin - 1]) != std::string_view::npos) {
    --begin;
  }
  while (begin < head.size() && !digit(head[begin]) && !(signs && sign_at(head, begin))) ++begin;
  if (begin == head.size() || head.back() == '-' || head.back() == ',') return std::nullopt;
  std::string range = head.substr(begin);
  const bool span = digit(range.back()) && range.find_first_of("-,") != std::string::npos;
  if (needs_span && !span) return std::nullopt;
  head.resize(begin);
  return range;
}

}  // namespace

std::optional<FrameSet> read_frame_list(std::string_view text, const FrameForms& forms,
                                        std::size_t most) {
  FrameSet out;
  for (const std::string& raw : split_at_commas(text)) {
    const std::string item = forms.spaces ? trimmed(raw) : raw;
    if (item.empty() && forms.empty_items) continue;
    if (!add_item(item, forms, most, out) || out.size() > most) return std::nullopt;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::vector<FrameItem> frame_runs(const FrameSet& frames) {
  std::vector<FrameItem> out;
  for (auto it = frames.begin(); it != frames.end();) {
    auto last = it;
    while (std::next(last) != frames.end() && *std::next(last) == *last + 1) ++last;
    out.push_back(FrameItem{*it, *last, 1});
    it = std::next(last);
  }
  return out;
}

std::optional<FrameSet> frames_of_spans(const std::vector<FrameItem>& spans, std::size_t most) {
  FrameSet out;
  for (const FrameItem& s : spans) {
    if (s.step <= 0 || s.first > s.last) return std::nullopt;
    if ((Wide{s.last} - s.first) / s.step >= static_cast<Wide>(most)) return std::nullopt;
    for (Wide f = s.first; f <= s.last; f += s.step) out.insert(static_cast<std::int64_t>(f));
    if (out.size() > most) return std::nullopt;
  }
  return out;
}

std::string frame_list_line(const FrameSet& frames) {
  std::string out;
  for (const FrameItem& r : frame_runs(frames)) {
    out += (out.empty() ? "" : ",") + std::to_string(r.first);
    if (r.last != r.first) out += "-" + std::to_string(r.last);
  }
  return out;
}
std::optional<ModelPattern> read_pattern(std::string_view name, const PatternForms& forms) {
  const MarkKind kind = strongest_kind(name, forms);
  if (kind == MarkKind::none) return std::nullopt;
  ModelPattern p;
  std::string text;
  bool found = false;
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i, 2) == "%%") {
      text.push_back('%');
      i += 2;
      continue;
    }
    if (kind_at(name.substr(i), forms) != kind) {
      text.push_back(name[i++]);
      continue;
    }
    const auto mark = mark_of(kind, name.substr(i));
    if (!mark || found) return std::nullopt;
    found = true;
    p.head = text;
    text.clear();
    p.width = mark->width;
    const bool ranged = kind == MarkKind::run || (kind == MarkKind::printf && forms.printf_range) ||
                        kind == MarkKind::houdini;
    if (ranged) p.range = take_range(p.head, kind != MarkKind::run, forms.negative_frames);
    i += mark->size;
  }
  p.tail = text;
  // As lss writes a sequence: its pattern, a blank and its frames (shot.%04d.exr 1-100).
  const std::size_t blank = p.tail.find(' ');
  const FrameForms every{true, true, true, true, true, true};
  if (blank == std::string::npos || !read_frame_list(p.tail.substr(blank + 1), every, kLineBound)) {
    return p;
  }
  if (p.range) return std::nullopt;
  p.range = p.tail.substr(blank + 1);
  p.tail.resize(blank);
  return p;
}

std::optional<Fit> fit_pattern(const ModelPattern& p, const std::string& name,
                               const PatternForms& forms) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  if (name.size() <= p.head.size() + p.tail.size()) return std::nullopt;
  if (name.compare(0, p.head.size(), p.head) != 0) return std::nullopt;
  if (name.compare(name.size() - p.tail.size(), p.tail.size(), p.tail) != 0) return std::nullopt;
  const std::string middle =
      name.substr(p.head.size(), name.size() - p.head.size() - p.tail.size());
  const bool after_separator = !p.head.empty() && (p.head.back() == '.' || p.head.back() == '_');
  const bool negative = forms.negative_frames && after_separator && middle.front() == '-';
  const std::string digits = middle.substr(negative ? 1 : 0);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), digit)) return std::nullopt;
  // printf counts the sign among the width: %04d writes -5 as -005.
  const std::size_t width = negative && p.width > 1 ? p.width - 1 : p.width;
  if (digits.size() < width || (digits.size() > width && digits.front() == '0')) {
    return std::nullopt;
  }
  const auto value = whole_of_digits(digits, negative);
  if (!value || digits.size() > 18) return std::nullopt;
  return Fit{*value, p.head.size(), name.size() - p.tail.size(), digits.size()};
}

}  // namespace qvn::model
