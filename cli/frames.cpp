#include "cli/frames.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "cli/messages.h"
#include "cli/report.h"

namespace qvn::cli {
namespace {

// Blanks around an item's parts, as render managers' fields paste them (1-10, 20-30).
void skip_blanks(std::string_view& text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
}

// A whole number at the front of `text`, blanks before it passed over, which it then leaves.
std::optional<std::int64_t> take_number(std::string_view& text) {
  skip_blanks(text);
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
  return value;
}

bool take_char(std::string_view& text, char c) {
  skip_blanks(text);
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::uint64_t distance(std::int64_t from, std::int64_t to) {
  return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

// `from` moved up or down by `by`, reckoned modulo 2^64: exact wherever the result is held.
std::int64_t moved_up(std::int64_t from, std::uint64_t by) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + by);
}

std::int64_t moved_down(std::int64_t from, std::uint64_t by) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) - by);
}

// One item as written: its ends in the order given, and how its step picks the frames.
struct Item {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::uint64_t step = 1;
  char how = 'x';  // x: every step-th frame; y: the others; ":": all, in staggered passes
};

// "N", "N-M", or "N-M" with "xS", "yS" or ":S"; a step's sign says nothing, the ends do.
std::optional<Item> take_item(std::string_view piece) {
  Item item;
  const std::optional<std::int64_t> from = take_number(piece);
  if (!from) return std::nullopt;
  item.from = item.to = *from;
  if (take_char(piece, '-')) {
    const std::optional<std::int64_t> to = take_number(piece);
    if (!to) return std::nullopt;
    item.to = *to;
    skip_blanks(piece);
    if (!piece.empty() && std::string_view("xy:").find(piece.front()) != std::string_view::npos) {
      item.how = piece.front();
      piece.remove_prefix(1);
      const std::optional<std::int64_t> step = take_number(piece);
      if (!step || *step == 0 || *step == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
      }
      item.step = static_cast<std::uint64_t>(*step < 0 ? -*step : *step);
    }
  }
  skip_blanks(piece);
  if (!piece.empty()) return std::nullopt;
  return item;
}

// The frames met walking from `first` toward `to`, `step` at a time, held ascending.
FrameSpan walk(std::int64_t first, std::int64_t to, std::uint64_t step) {
  const auto signed_step = static_cast<std::int64_t>(step);
  if (first <= to) return {first, moved_up(first, distance(first, to) / step * step), signed_step};
  return {moved_down(first, distance(to, first) / step * step), first, signed_step};
}

// More spans than this for one "y" item are refused: its frames are held as spans of a step.
constexpr std::uint64_t kMostLeftOutSpans = 10'000;

// The frames from `low` to `high` that `taken` leaves out, as spans of its step (one for each
// other remainder) or as the runs between its frames, whichever are fewer; false where both are
// too many.
bool append_left_out(const FrameSpan& taken, std::int64_t low, std::int64_t high, FrameList& out) {
  const auto step = static_cast<std::uint64_t>(taken.step);
  const std::uint64_t members = distance(taken.first, taken.last) / step + 1;
  if (std::min(step - 1, members + 1) > kMostLeftOutSpans) return false;
  if (step - 1 <= members + 1) {
    for (std::uint64_t k = 1; k < step; ++k) {
      const std::uint64_t offset = (distance(low, taken.first) + k) % step;
      if (offset <= distance(low, high)) {
        out.push_back(walk(moved_up(low, offset), high, step));
      }
    }
    return true;
  }
  std::int64_t next = low;  // the first frame not yet placed
  for (std::uint64_t m = 0; m < members; ++m) {
    const std::int64_t frame = moved_up(taken.first, m * step);
    if (frame > next) out.push_back({next, frame - 1, 1});
    if (frame == high) return true;
    next = frame + 1;
  }
  out.push_back({next, high, 1});
  return true;
}

bool append_item(const Item& item, FrameList& out) {
  const std::int64_t low = std::min(item.from, item.to);
  const std::int64_t high = std::max(item.from, item.to);
  if (item.how == ':') {
    out.push_back({low, high, 1});
    return true;
  }
  const FrameSpan taken = walk(item.from, item.to, item.step);
  if (item.how == 'x') {
    out.push_back(taken);
    return true;
  }
  return append_left_out(taken, low, high, out);
}

NumberRange range_of(std::int64_t first, std::uint64_t count) {
  return NumberRange{serial_of(first), count};
}

std::int64_t last_of(const NumberRange& r) {
  return serial_plus(r.first, r.count - 1).scaled;
}

// The members of `span` from `from` to `to`: the first, the step, and how many.
struct Members {
  std::int64_t first = 0;
  std::uint64_t step = 1;
  std::uint64_t count = 0;
};

Members members_within(const FrameSpan& span, std::int64_t from, std::int64_t to) {
  const std::int64_t low = std::max(from, span.first);
  const std::int64_t high = std::min(to, span.last);
  const auto step = static_cast<std::uint64_t>(span.step);
  if (low > high) return {span.first, step, 0};
  const std::uint64_t skip = (distance(span.first, low) + step - 1) / step * step;
  if (skip > distance(span.first, high)) return {span.first, step, 0};
  return {span.first + static_cast<std::int64_t>(skip), step,
          (distance(span.first, high) - skip) / step + 1};
}

// The listed frames from `from` to `to`, as ranges in no particular order; false, leaving off,
// once `out` holds more than `cap` of them.
bool listed_within(const FrameList& frames, std::int64_t from, std::int64_t to,
                   std::vector<NumberRange>& out,
                   std::size_t cap = std::numeric_limits<std::size_t>::max()) {
  for (const FrameSpan& span : frames) {
    const Members m = members_within(span, from, to);
    if (m.count == 0) continue;
    if (m.step == 1) {
      out.push_back(range_of(m.first, m.count));
      continue;
    }
    for (std::uint64_t k = 0; k < m.count; ++k) {
      if (out.size() >= cap) return false;
      out.push_back(range_of(m.first + static_cast<std::int64_t>(k * m.step), 1));
    }
  }
  return true;
}

// How many listed frames lie from `from` to `to`, counted span by span: exact for a list whose
// spans do not overlap.
std::uint64_t listed_count_within(const FrameList& frames, std::int64_t from, std::int64_t to) {
  std::uint64_t n = 0;
  for (const FrameSpan& span : frames) n += members_within(span, from, to).count;
  return n;
}

// Ascending, with ranges that overlap or touch made one.
void merge(std::vector<NumberRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const NumberRange& a, const NumberRange& b) {
    return a.first.scaled < b.first.scaled;
  });
  std::vector<NumberRange> merged;
  for (const NumberRange& r : ranges) {
    if (!merged.empty() && r.first.scaled - 1 <= last_of(merged.back())) {
      NumberRange& m = merged.back();
      m.count = std::max(m.count, distance(m.first.scaled, last_of(r)) + 1);
    } else {
      merged.push_back(r);
    }
  }
  ranges = std::move(merged);
}

// The numbers from `from` to `to` that none of `taken` (ascending, merged) holds.
void append_complement(std::int64_t from, std::int64_t to, const std::vector<NumberRange>& taken,
                       std::vector<NumberRange>& out) {
  std::int64_t next = from;
  for (const NumberRange& r : taken) {
    if (r.first.scaled > next) out.push_back(range_of(next, distance(next, r.first.scaled)));
    if (last_of(r) >= to) return;
    next = last_of(r) + 1;
  }
  if (next <= to) out.push_back(range_of(next, distance(next, to) + 1));
}

std::uint64_t count_of(const std::vector<NumberRange>& ranges) {
  std::uint64_t n = 0;
  for (const NumberRange& r : ranges) n += r.count;
  return n;
}

bool holds_fractions(const RunCheck& run) {
  const auto fraction = [](const NumberRange& r) { return r.first.decimals != 0; };
  return run.smallest.decimals != 0 || std::any_of(run.gaps.begin(), run.gaps.end(), fraction) ||
         std::any_of(run.outside.begin(), run.outside.end(), fraction);
}

}  // namespace

std::optional<FrameList> parse_frames(std::string_view text, std::string& error) {
  FrameList frames;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = text.substr(start, comma - start);
    start = comma + 1;
    if (piece.find_first_not_of(' ') == std::string_view::npos) continue;
    if (piece.find('.') != std::string_view::npos) {
      error = trf("'--frames' takes whole frames; subframes such as '%1' are no files of their own",
                  {piece});
      return std::nullopt;
    }
    const std::optional<Item> item = take_item(piece);
    if (!item || !append_item(*item, frames)) {
      frames.clear();
      break;
    }
  }
  if (frames.empty()) {
    error = trf("'--frames' takes frames such as 1-100, 1-10,20-30 or 1-100x2, not '%1'", {text});
    return std::nullopt;
  }
  return frames;
}

std::int64_t lowest_frame(const FrameList& frames) {
  return std::min_element(frames.begin(), frames.end(),
                          [](const FrameSpan& a, const FrameSpan& b) { return a.first < b.first; })
      ->first;
}

std::int64_t highest_frame(const FrameList& frames) {
  return std::max_element(frames.begin(), frames.end(),
                          [](const FrameSpan& a, const FrameSpan& b) { return a.last < b.last; })
      ->last;
}

void keep_listed_frames(RunCheck& run, const FrameList& frames,
                        std::optional<std::uint64_t> bound) {
  using Outcome = RunCheck::Outcome;
  if (run.outcome != Outcome::missing && run.outcome != Outcome::none_missing) return;
  if (holds_fractions(run)) return;
  const std::int64_t low = lowest_frame(frames);
  const std::int64_t high = highest_frame(frames);
  // Each number comes at most once a span, so more than bound times the spans are too many: a
  // list such as 1-1000000000000x2 over an empty folder is refused before it fills the memory.
  // Where gaps are told as ranges there is no bound, but frames off the step are each a range
  // of their own; past kMostSpelledFrames of them the run is refused all the same.
  const std::uint64_t most = bound.value_or(kMostSpelledFrames);
  std::size_t cap = std::numeric_limits<std::size_t>::max();
  if (most < cap / frames.size()) cap = static_cast<std::size_t>(most) * frames.size();
  std::vector<NumberRange> missing;
  for (const NumberRange& gap : run.gaps) {
    if (!listed_within(frames, gap.first.scaled, last_of(gap), missing, cap)) {
      run.outcome = Outcome::too_many;
      run.missing_count = 0;
      for (const NumberRange& g : run.gaps) {
        run.missing_count += listed_count_within(frames, g.first.scaled, last_of(g));
      }
      run.gaps.clear();
      return;
    }
  }
  merge(missing);
  // What the walk found between the ends: the numbers no gap holds.
  std::vector<NumberRange> found;
  append_complement(low, high, run.gaps, found);
  for (const NumberRange& f : found) {
    std::vector<NumberRange> listed;
    listed_within(frames, f.first.scaled, last_of(f), listed);
    merge(listed);
    append_complement(f.first.scaled, last_of(f), listed, run.outside);
  }
  merge(run.outside);
  run.outside_count = count_of(run.outside);
  run.missing_count = count_of(missing);
  run.gaps = std::move(missing);
  run.outcome = run.missing_count > 0 ? Outcome::missing : Outcome::none_missing;
  if (bound && run.missing_count > *bound) {
    run.outcome = Outcome::too_many;
    run.gaps.clear();
  }
}

void keep_listed_frames(FolderCheck& folder, bool sequences, const FrameList& frames,
                        std::optional<std::uint64_t> bound) {
  if (!told_by_sequences(folder, sequences)) {
    return keep_listed_frames(static_cast<RunCheck&>(folder), frames, bound);
  }
  folder.outcome =
      folder.singles.empty() ? RunCheck::Outcome::no_numbers : RunCheck::Outcome::none_missing;
  folder.missing_count = 0;
  folder.outside_count = 0;
  for (Sequence& s : folder.sequences) {
    keep_listed_frames(s.check, frames, bound);
    folder.outcome = std::max(folder.outcome, s.check.outcome);
    folder.missing_count += s.check.missing_count;
    folder.outside_count += s.check.outside_count;
  }
}

std::vector<NumberRange> frames_to_render(const RunCheck& run) {
  if (run.empty.empty() || holds_fractions(run)) return run.gaps;
  std::vector<NumberRange> frames = run.gaps;
  frames.insert(frames.end(), run.empty.begin(), run.empty.end());
  merge(frames);
  return frames;
}

std::string frame_list_text(const std::vector<NumberRange>& gaps) {
  std::string text;
  for (const NumberRange& gap : gaps) {
    if (!text.empty()) text += ',';
    text += range_text(gap);
  }
  return text;
}

}  // namespace qvn::cli
