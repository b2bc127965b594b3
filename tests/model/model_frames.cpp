#include "tests/model/model_frames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/model/model_number.h"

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

// A whole number at `at` of `text` ("-" and digits, at most 18 of them); moves `at` past it.
std::optional<std::int64_t> number_at(const std::string& text, std::size_t& at) {
  const bool negative = at < text.size() && text[at] == '-';
  std::size_t end = at + (negative ? 1 : 0);
  const std::size_t digits_begin = end;
  while (end < text.size() && digit(text[end])) ++end;
  if (end == digits_begin || end - digits_begin > 18) return std::nullopt;
  const auto value =
      whole_of_digits(std::string_view(text).substr(digits_begin, end - digits_begin), negative);
  if (value) at = end;
  return value;
}

// One item's frames, added to `out`; false where it is no item.
bool add_item(const std::string& item, const FrameForms& forms, std::size_t most, FrameSet& out) {
  std::size_t at = 0;
  const auto first = number_at(item, at);
  if (!first) return false;
  if (at == item.size()) {
    out.insert(*first);
    return true;
  }
  if (item[at++] != '-') return false;
  const auto last = number_at(item, at);
  if (!last) return false;
  char kind = 'x';
  std::int64_t step = 1;
  if (at < item.size()) {
    kind = item[at++];
    const auto s = number_at(item, at);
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
  bool takes_range = false;
};

std::optional<Mark> printf_mark(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && digit(text[end])) ++end;
  if (end == text.size() || text[end] != 'd') return std::nullopt;
  const std::string_view digits = text.substr(1, end - 1);
  if (digits.empty()) return Mark{2, 1, false};
  if (digits.front() != '0' || digits.size() > 3) return std::nullopt;
  const auto width = whole_of_digits(digits, false);
  if (!width || *width == 0 || *width > 18) return std::nullopt;
  return Mark{end + 1, static_cast<std::size_t>(*width), false};
}

std::optional<Mark> run_mark(std::string_view text) {
  const char c = text.front();
  std::size_t size = 0;
  while (size < text.size() && text[size] == c) ++size;
  if (size < text.size() && (text[size] == '#' || text[size] == '@')) return std::nullopt;
  if (c == '@') return size > 18 ? std::nullopt : std::optional<Mark>(Mark{size, size, true});
  if (size != 1 && size != 4) return std::nullopt;  // 1 and 4 digits each to different tools
  return Mark{size, 4, true};
}

std::optional<Mark> houdini_mark(std::string_view text) {
  if (text.size() > 2 && text[2] >= '2' && text[2] <= '9') {
    return Mark{3, static_cast<std::size_t>(text[2] - '0'), false};
  }
  return Mark{2, 1, false};
}

std::optional<Mark> mark_at(std::string_view text, const PatternForms& forms) {
  if (text.front() == '%') return printf_mark(text);
  if (text.front() == '#' || text.front() == '@') return run_mark(text);
  return forms.houdini ? houdini_mark(text) : std::nullopt;
}

bool begins_mark(std::string_view text, const PatternForms& forms) {
  if (text.front() == '%' || text.front() == '#' || text.front() == '@') return true;
  return forms.houdini && text.substr(0, 2) == "$F";
}

// The range form's frames: the bytes of a frame list that end the head, from its first digit
// on (a "-" before that is the head's own, as in shot-1-100#); the head then ends before them.
std::optional<std::string> take_range(std::string& head) {
  std::size_t begin = head.size();
  while (begin > 0 &&
         std::string_view("0123456789-x,").find(head[begin - 1]) != std::string_view::npos) {
    --begin;
  }
  while (begin < head.size() && !digit(head[begin])) ++begin;
  if (begin == head.size()) return std::nullopt;
  std::string range = head.substr(begin);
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

std::vector<FrameItem> frame_items(std::string_view text) {
  std::vector<FrameItem> out;
  for (const std::string& item : split_at_commas(text)) {
    std::size_t at = 0;
    const auto first = number_at(item, at);
    if (!first) continue;
    FrameItem f{*first, *first, 1};
    if (at < item.size() && item[at++] == '-') {
      if (const auto last = number_at(item, at)) f.last = *last;
      if (at < item.size() && item[at++] == 'x') {
        if (const auto step = number_at(item, at)) f.step = *step;
      }
    }
    if (f.step > 0 && f.last >= f.first) f.last = f.first + (f.last - f.first) / f.step * f.step;
    out.push_back(f);
  }
  return out;
}

std::string frame_list_line(const FrameSet& frames) {
  std::string out;
  for (auto it = frames.begin(); it != frames.end();) {
    auto last = it;
    while (std::next(last) != frames.end() && *std::next(last) == *last + 1) ++last;
    out += (out.empty() ? "" : ",") + std::to_string(*it);
    if (last != it) out += "-" + std::to_string(*last);
    it = std::next(last);
  }
  return out;
}

std::optional<ModelPattern> read_pattern(std::string_view name, const PatternForms& forms) {
  ModelPattern p;
  std::string text;
  bool found = false;
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i, 2) == "%%") {
      text.push_back('%');
      i += 2;
      continue;
    }
    if (!begins_mark(name.substr(i), forms)) {
      text.push_back(name[i++]);
      continue;
    }
    const auto mark = mark_at(name.substr(i), forms);
    if (!mark || found) return std::nullopt;
    found = true;
    p.head = text;
    text.clear();
    p.width = mark->width;
    if (mark->takes_range || (forms.printf_range && name[i] == '%')) p.range = take_range(p.head);
    i += mark->size;
  }
  if (!found) return std::nullopt;
  p.tail = text;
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
