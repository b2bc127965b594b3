#include "check/extraction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/number_read.h"

namespace qvn {
namespace {

// Any position this far out lies beyond the ends of every name.
constexpr std::int64_t kFarOut = std::int64_t{1} << 40;
// Nineteen digits always fit an unsigned 64-bit integer.
constexpr std::size_t kUnsignedDigits = 19;

struct Span {
  std::size_t begin;
  std::size_t end;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view cut(std::string_view name, Span span) {
  return name.substr(span.begin, span.end - span.begin);
}

std::optional<Span> leading_span(std::string_view name) {
  std::size_t begin = 0;
  while (begin < name.size() && !is_digit(name[begin])) ++begin;
  if (begin == name.size()) return std::nullopt;
  std::size_t end = begin + 1;
  while (end < name.size() && is_digit(name[end])) ++end;
  return Span{begin, end};
}

// The last run of digits that ends at or before byte `limit`.
std::optional<Span> last_run_before(std::string_view name, std::size_t limit) {
  for (std::size_t i = limit; i-- > 0;) {
    if (!is_digit(name[i])) continue;
    std::size_t begin = i;
    while (begin > 0 && is_digit(name[begin - 1])) --begin;
    return Span{begin, i + 1};
  }
  return std::nullopt;
}

std::optional<Span> trailing_span(std::string_view name) {
  if (name.size() <= kTrailingSkip) return std::nullopt;
  return last_run_before(name, name.size() - kTrailingSkip);
}

// A copy mark " (N)" ending at byte `end`, as file managers and browsers name a second copy.
std::optional<Span> copy_mark_before(std::string_view name, std::size_t end) {
  if (end < 4 || name[end - 1] != ')') return std::nullopt;
  std::size_t i = end - 1;
  while (i > 0 && is_digit(name[i - 1])) --i;
  if (i == end - 1 || i < 3 || name[i - 1] != '(' || name[i - 2] != ' ') return std::nullopt;
  return Span{i - 2, end};
}

struct FrameSpan {
  Span number;
  Span mark;
};

std::optional<FrameSpan> frame_span(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos ? name.size() : dot;
  if (const auto mark = copy_mark_before(name, stem)) {
    if (const auto run = last_run_before(name, mark->begin)) return FrameSpan{*run, *mark};
  }
  if (const auto run = last_run_before(name, stem)) return FrameSpan{*run, {0, 0}};
  if (const auto run = last_run_before(name, name.size())) return FrameSpan{*run, {0, 0}};
  return std::nullopt;
}

// From byte `from` to byte `to` counted from the end, with start and length each taken to a
// whole number, then cut to the name.
Span position_span(std::size_t size, Positions p) {
  // A position further out than kFarOut acts as kFarOut: what lies outside the name is cut away.
  constexpr auto kFar = static_cast<double>(kFarOut);
  const double from = std::clamp<double>(p.from, -kFar, kFar);
  const double to = std::clamp<double>(p.to, -kFar, kFar);
  const double length = static_cast<double>(size) - (from - 1) - (to - 1);
  const std::int64_t start = whole_number(from, -kFarOut, kFarOut);
  // With both positions held within kFarOut the length lies within 4 * kFarOut, uncut.
  const std::int64_t last = start + whole_number(length, -4 * kFarOut, 4 * kFarOut) - 1;
  const std::int64_t begin = std::max<std::int64_t>(start, 1);
  const auto size_end = static_cast<std::int64_t>(size);
  const std::int64_t end = std::min<std::int64_t>(last, size_end);
  // An empty span stands where it starts, within the name: its head and tail name a sequence.
  if (end < begin) {
    const auto at = static_cast<std::size_t>(std::min(begin, size_end + 1) - 1);
    return Span{at, at};
  }
  return Span{static_cast<std::size_t>(begin - 1), static_cast<std::size_t>(end)};
}

// A run of digits into `e`, exactly, or too_large beyond a signed 64-bit integer.
void read_digit_run(std::string_view digits, bool negative, Extracted& e) {
  // Leading zeros add nothing; up to 19 significant digits cannot overflow the unsigned sum.
  // The count goes by the digits, not the sum, which a longer run can wrap to any value, 0 too.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  const std::size_t significant = digits.size();
  std::uint64_t magnitude = 0;
  for (const char c : digits) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (significant > kUnsignedDigits || magnitude > limit + (negative ? 1 : 0)) {
    e.kind = Extracted::Kind::too_large;
    return;
  }
  e.number.scaled =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The text a number was read from, when it is a plain run of digits with an optional sign.
bool is_plain_digits(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

void read_span(std::string_view text, Extracted& e) {
  // A span of digits alone, the usual case, reads as its digits: no need for the full rule.
  if (!text.empty() && std::all_of(text.begin(), text.end(), is_digit)) {
    read_digit_run(text, false, e);
    return;
  }
  const NumberRead r = read_number(text);
  std::string_view used = text.substr(0, r.end);
  used.remove_prefix(std::min(used.find_first_not_of(' '), used.size()));
  if (!used.empty() && std::string_view("%&!#").find(used.back()) != std::string_view::npos) {
    used.remove_suffix(1);
  }
  if (r.is_number && is_plain_digits(used)) {
    const bool negative = used.front() == '-';
    if (!is_digit(used.front())) used.remove_prefix(1);
    read_digit_run(used, negative, e);
    return;
  }
  const auto limit = static_cast<double>(kLargestExactInBinary64);
  const std::optional<SerialNumber> number = serial_of_value(r.value);
  if (!number || std::fabs(r.value) > limit) {
    e.kind = Extracted::Kind::too_large;
  } else {
    e.number = *number;
  }
}

// The span's width when it is a run of digits, after a frame's sign if any, that starts with a
// 0 and holds more than one: printf's %04d writes -5 as -005, 4 wide.
std::size_t padded_width(std::string_view span, bool digits_only) {
  const bool sign = digits_only && !span.empty() && span.front() == '-';
  const std::string_view digits = span.substr(sign ? 1 : 0);
  const bool padded = digits.size() > 1 && digits.front() == '0' &&
                      (digits_only || std::all_of(digits.begin(), digits.end(), is_digit));
  return padded ? span.size() : 0;
}

// The frame's span widened to its sign, where one stands before its digits.
Span with_frame_sign(std::string_view name, Span digits) {
  if (digits.begin > 0 && is_frame_sign(name, digits.begin - 1)) --digits.begin;
  return digits;
}

// A frame's span, sign and digits, into `e`.
void read_frame(std::string_view name, Span span, Extracted& e) {
  const bool negative = name[span.begin] == '-';
  read_digit_run(cut(name, {span.begin + (negative ? 1 : 0), span.end}), negative, e);
}

void place(Extracted& e, std::string_view name, Span span, bool digits_only, Span mark = {0, 0}) {
  e.begin = span.begin;
  e.end = span.end;
  e.mark_begin = mark.begin;
  e.mark_end = mark.end;
  e.padded_width = padded_width(cut(name, span), digits_only);
}

}  // namespace

bool is_frame_sign(std::string_view name, std::size_t sign) {
  return sign > 0 && sign < name.size() && name[sign] == '-' &&
         (name[sign - 1] == '.' || name[sign - 1] == '_');
}

std::optional<Extracted> read_frame_text(std::string_view text) {
  std::optional<Extracted> out;
  const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
  if (text.size() == digits || !std::all_of(text.begin() + digits, text.end(), is_digit))
    return out;
  Extracted& e = out.emplace();
  read_frame(text, {0, text.size()}, e);
  place(e, text, {0, text.size()}, true);
  return out;
}

void find_copy_mark(std::string_view name, Extracted& e) {
  const std::size_t dot = name.rfind('.');
  const auto mark = copy_mark_before(name, dot == std::string_view::npos ? name.size() : dot);
  if (mark && mark->begin >= e.end) {
    e.mark_begin = mark->begin;
    e.mark_end = mark->end;
  }
}

std::optional<Extracted> extract_serial(std::string_view name, Rule rule, Positions positions) {
  // One result, filled in place: copies of it through calls cost more than the scan.
  std::optional<Extracted> out;
  if (name.empty() || name.front() == '.') return out;
  std::optional<Span> span;
  switch (rule) {
    case Rule::leading:
      span = leading_span(name);
      break;
    case Rule::trailing:
      span = trailing_span(name);
      break;
    case Rule::frame:
      if (const auto frame = frame_span(name)) {
        Extracted& e = out.emplace();
        const Span signed_span = with_frame_sign(name, frame->number);
        read_frame(name, signed_span, e);
        place(e, name, signed_span, true, frame->mark);
      }
      return out;
    case Rule::position:
    case Rule::none: {
      // With no rule chosen both positions stay 0, so the span is the whole name.
      const Span s = position_span(name.size(), rule == Rule::none ? Positions{} : positions);
      Extracted& e = out.emplace();
      read_span(cut(name, s), e);
      place(e, name, s, false);
      return out;
    }
  }
  if (span) {
    Extracted& e = out.emplace();
    read_digit_run(cut(name, *span), false, e);
    place(e, name, *span, true);
  }
  return out;
}

}  // namespace qvn
