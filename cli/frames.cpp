#include "cli/frames.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "cli/messages.h"
#include "cli/report.h"

namespace qvn::cli {
namespace {

// A whole number at the front of `text`, which it then leaves.
std::optional<std::int64_t> take_number(std::string_view& text) {
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
  return value;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::uint64_t distance(std::int64_t from, std::int64_t to) {
  return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

// "N", "N-M" or "N-MxS", its last frame moved down onto the step.
std::optional<FrameSpan> take_span(std::string_view piece) {
  FrameSpan span;
  const std::optional<std::int64_t> first = take_number(piece);
  if (!first) return std::nullopt;
  span.first = span.last = *first;
  if (take_char(piece, '-')) {
    const std::optional<std::int64_t> last = take_number(piece);
    if (!last || *last < span.first) return std::nullopt;
    span.last = *last;
    if (take_char(piece, 'x')) {
      const std::optional<std::int64_t> step = take_number(piece);
      if (!step || *step < 1) return std::nullopt;
      span.step = *step;
    }
  }
  if (!piece.empty()) return std::nullopt;
  const auto step = static_cast<std::uint64_t>(span.step);
  span.last = span.first + static_cast<std::int64_t>(distance(span.first, span.last) / step * step);
  return span;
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
    const std::optional<FrameSpan> span = take_span(text.substr(start, comma - start));
    if (!span) {
      error = trf("'--frames' takes frames such as 1-100, 1-10,20-30 or 1-100x2, not '%1'", {text});
      return std::nullopt;
    }
    frames.push_back(*span);
    start = comma + 1;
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
