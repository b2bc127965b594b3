#include "check/extraction.h"

#include <algorithm>
#include <cstdint>

#include "text/number_read.h"

namespace qvn {
namespace {

// Any position this far out lies beyond the ends of every name.
constexpr std::int64_t kFarOut = std::int64_t{1} << 40;
// A run of up to this many digits is read exactly as an integer.
constexpr std::size_t kIntegerDigits = 19;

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
  const auto* const first = std::find_if(name.begin(), name.end(), is_digit);
  if (first == name.end()) return std::nullopt;
  const auto* const last = std::find_if_not(first, name.end(), is_digit);
  return Span{static_cast<std::size_t>(first - name.begin()),
              static_cast<std::size_t>(last - name.begin())};
}

std::optional<Span> trailing_span(std::string_view name) {
  if (name.size() <= kTrailingSkip) return std::nullopt;
  for (std::size_t i = name.size() - kTrailingSkip; i-- > 0;) {
    if (!is_digit(name[i])) continue;
    std::size_t begin = i;
    while (begin > 0 && is_digit(name[begin - 1])) --begin;
    return Span{begin, i + 1};
  }
  return std::nullopt;
}

// From byte `from` to byte `to` counted from the end, with start and length each taken to a
// whole number, then cut to the name.
Span position_span(std::size_t size, Positions p) {
  const double from = p.from;
  const double length = static_cast<double>(size) - (from - 1) - (static_cast<double>(p.to) - 1);
  const std::int64_t start = whole_number(from, -kFarOut, kFarOut);
  const std::int64_t last = start + whole_number(length, -kFarOut, kFarOut) - 1;
  const std::int64_t begin = std::max<std::int64_t>(start, 1);
  const std::int64_t end = std::min<std::int64_t>(last, static_cast<std::int64_t>(size));
  if (end < begin) return Span{0, 0};
  return Span{static_cast<std::size_t>(begin - 1), static_cast<std::size_t>(end)};
}

std::optional<double> read_digit_run(std::string_view digits) {
  if (digits.size() > kIntegerDigits) {
    const NumberRead r = read_number(digits);
    if (r.out_of_range) return std::nullopt;
    return r.value;
  }
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return static_cast<double>(value);
}

std::optional<double> read_span(std::string_view text) {
  const NumberRead r = read_number(text);
  if (r.out_of_range) return std::nullopt;
  return r.value;
}

}  // namespace

std::optional<double> extract_serial(std::string_view name, Rule rule, Positions positions) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  std::optional<Span> span;
  switch (rule) {
    case Rule::leading:
      span = leading_span(name);
      break;
    case Rule::trailing:
      span = trailing_span(name);
      break;
    case Rule::position:
      return read_span(cut(name, position_span(name.size(), positions)));
    case Rule::none:
      // With no rule chosen both positions stay 0, so the span is the whole name.
      return read_span(cut(name, position_span(name.size(), Positions{})));
  }
  if (!span) return std::nullopt;
  return read_digit_run(cut(name, *span));
}

}  // namespace qvn
