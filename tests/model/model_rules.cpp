/*
 * Finds the number that a rule picks out of one name and records its value and place. find_number
 * chooses a stretch of text with the helper for the rule, and found_at turns it into a result with
 * widths, padding and any copy mark. The leading and frame rules count in the UTF-8 text, the
 * trailing and position rules in the CP932 one, whose offsets are mapped back so that results
 * always refer to UTF-8. No state is kept between calls.
 */
#include "tests/model/model_rules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tests/model/model_read.h"

namespace qvn::model {
namespace {

// Half-open byte offsets into whichever text was searched, so a piece has to travel with that
// text.
struct Piece {
  std::size_t begin;
  std::size_t end;
};

bool digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view t) {
  return std::all_of(t.begin(), t.end(), digit);
}

// The last run of digits lying wholly in [0, limit): a run that crosses `limit` is cut there.
std::optional<Piece> last_run(std::string_view t, std::size_t limit) {
  // Starting at the limit is what cuts a crossing run: "a12b34" with limit 5 gives "3". The limit
  // must not exceed the text's size.
  std::size_t end = limit;
  while (end > 0 && !digit(t[end - 1])) --end;
  if (end == 0) return std::nullopt;
  std::size_t begin = end;
  while (begin > 0 && digit(t[begin - 1])) --begin;
  return Piece{begin, end};
}

std::optional<Piece> first_run(std::string_view t) {
  std::size_t begin = 0;
  while (begin < t.size() && !digit(t[begin])) ++begin;
  if (begin == t.size()) return std::nullopt;
  std::size_t end = begin;
  while (end < t.size() && digit(t[end])) ++end;
  return Piece{begin, end};
}

std::size_t stem_end(std::string_view t) {
  const std::size_t dot = t.rfind('.');
  return dot == std::string_view::npos ? t.size() : dot;
}

// " (N)" ending where the stem ends.
std::optional<Piece> copy_mark(std::string_view t) {
  const std::size_t end = stem_end(t);
  if (end < 4 || t[end - 1] != ')') return std::nullopt;
  std::size_t open = end - 1;
  while (open > 0 && digit(t[open - 1])) --open;
  if (open == end - 1 || open < 2) return std::nullopt;
  if (t[open - 1] != '(' || t[open - 2] != ' ') return std::nullopt;
  return Piece{open - 2, end};
}

std::optional<Piece> frame_run(std::string_view t) {
  if (const auto mark = copy_mark(t)) {
    // Digits before the copy mark win, so "shot 7 (2).png" gives 7; "copy (2).png" has none there
    // and falls through to 2.
    if (const auto run = last_run(t, mark->begin)) return run;
  }
  if (const auto run = last_run(t, stem_end(t))) return run;
  return last_run(t, t.size());
}

// Nearest whole number, halves away from zero.
double whole_rule(double x) {
  const double r = std::trunc(x);
  if (std::fabs(x - r) >= 0.5) return r + (x < 0 ? -1 : 1);
  return r;
}

Piece position_piece(std::size_t size, Positions p) {
  const auto len = static_cast<double>(size);
  const double start = whole_rule(p.from);
  // Leaves out from - 1 bytes in front and to - 1 behind: with 5 and 5, the 12 bytes of
  // "IMG_0042.png" give length 12 - 4 - 4 = 4, which is "0042".
  const double length =
      whole_rule(len - (static_cast<double>(p.from) - 1) - (static_cast<double>(p.to) - 1));
  const double first = std::clamp(start, 1.0, len + 1);
  // The lower bound first - 1 makes crossing positions an empty piece, never a reversed one.
  const double last = std::clamp(start + length - 1, first - 1, len);
  return Piece{static_cast<std::size_t>(first) - 1, static_cast<std::size_t>(last)};
}

Found found_at(const Name& name, std::string_view counted, Piece piece, Value value,
               bool in_cp932) {
  Found f;
  f.value = value;
  const std::string_view text = counted.substr(piece.begin, piece.end - piece.begin);
  f.width = text.size();
  if (text.size() > 1 && text.front() == '0' && all_digits(text)) f.padded_width = text.size();
  f.begin = in_cp932 ? name.cp932_starts[piece.begin] : piece.begin;
  f.end = in_cp932 ? name.cp932_starts[piece.end] : piece.end;
  // A mark counts only when it lies behind the number; a number taken from inside the mark leaves
  // it in place.
  if (const auto mark = copy_mark(name.utf8); mark && mark->begin >= f.end) {
    f.mark_begin = mark->begin;
    f.mark_end = mark->end;
  }
  return f;
}

Value digits_value(std::string_view text) {
  const auto whole = whole_of_digits(text, false);
  return whole ? Value{false, Decimal{*whole, 0}} : Value{true, {}};
}

}  // namespace

Name ascii_name(const std::string& text) {
  Name n{text, text, {}};
  // Runs one past the last byte, because a piece's end may equal the text's size and is looked up
  // too.
  for (std::size_t i = 0; i <= text.size(); ++i) n.cp932_starts.push_back(i);
  return n;
}

std::optional<Found> find_number(const Name& name, Rule rule, Positions positions,
                                 bool signed_frames) {
  const std::string_view u = name.utf8;
  const std::string_view c = name.cp932;
  if (u.empty() || u.front() == '.') return std::nullopt;
  std::optional<Piece> piece;
  switch (rule) {
    case Rule::leading:
      piece = first_run(u);
      break;
    case Rule::frame:
      piece = frame_run(u);
      break;
    case Rule::trailing:
      if (c.size() <= 4) return std::nullopt;
      piece = last_run(c, c.size() - 4);
      break;
    case Rule::position: {
      const Piece p = position_piece(c.size(), positions);
      // Returns a result whatever the piece holds, since text that begins with no number reads as
      // 0.
      return found_at(name, c, p, read_value(c.substr(p.begin, p.end - p.begin)), true);
    }
  }
  if (!piece) return std::nullopt;
  // A hyphen is a sign only after a dot or underscore: "shot.-0012.exr" gives -12, but "a-12"
  // gives 12. The size test keeps both look-backs inside the name.
  if (rule == Rule::frame && signed_frames && piece->begin >= 2 && u[piece->begin - 1] == '-' &&
      (u[piece->begin - 2] == '.' || u[piece->begin - 2] == '_')) {
    Found f = found_at(name, u, *piece,
                       digits_value(u.substr(piece->begin, piece->end - piece->begin)), false);
    const auto negative = whole_of_digits(u.substr(piece->begin, piece->end - piece->begin), true);
    f.value = negative ? Value{false, Decimal{*negative, 0}} : Value{true, {}};
    // The sign joins the number, so it stays out of the head and -2 can share a sequence with 2.
    // Both widths grow with it: -0012 counts as 5 wide, as %05d writes it.
    f.begin = piece->begin - 1;
    ++f.width;
    if (f.padded_width > 0) ++f.padded_width;
    return f;
  }
  const bool in_cp932 = rule == Rule::trailing;
  const std::string_view counted = in_cp932 ? c : u;
  return found_at(name, counted, *piece,
                  digits_value(counted.substr(piece->begin, piece->end - piece->begin)), in_cp932);
}

}  // namespace qvn::model
