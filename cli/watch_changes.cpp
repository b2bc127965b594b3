#include "cli/watch_changes.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace qvn::cli {
namespace {

constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();

struct Span {
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool holds(std::int64_t m) const { return low <= m && m <= high; }
};

// The run's numbers run from the smallest to the largest carried, or between the ends given;
// an end given alone reaches the other end when every number lies beyond it.
std::optional<Span> span_of(std::optional<std::int64_t> smallest,
                            std::optional<std::int64_t> largest, const WatchedFrames& f) {
  if (!smallest && f.kept_when_empty && f.bounded()) return Span{*f.first, *f.last};
  if (!smallest) return std::nullopt;
  Span s{f.first.value_or(*smallest), f.last.value_or(*largest)};
  if (f.first && !f.last) s.high = std::max(s.high, *f.first);
  if (f.last && !f.first) s.low = std::min(s.low, *f.last);
  return s;
}

std::optional<Span> span_now(const PresentNumbers& p, const WatchedFrames& f) {
  if (p.empty()) return span_of(std::nullopt, std::nullopt, f);
  return span_of(p.smallest(), p.largest(), f);
}

// The span before `n` came (n_was false) or went (n_was true).
std::optional<Span> span_before(const PresentNumbers& p, std::int64_t n, bool n_was,
                                const WatchedFrames& f) {
  if (n_was) {
    if (p.empty()) return span_of(n, n, f);
    return span_of(std::min(n, p.smallest()), std::max(n, p.largest()), f);
  }
  const std::optional<std::int64_t> low = p.smallest() == n ? p.above(n) : p.smallest();
  const std::optional<std::int64_t> high = p.largest() == n ? p.below(n) : p.largest();
  return span_of(low, high, f);
}

// One side of a comparison: a set, one number of it perhaps seen as it was.
struct View {
  const PresentNumbers& set;
  std::optional<Span> span;
  std::optional<std::int64_t> n;
  bool n_has = false;
  bool has(std::int64_t m) const { return n && m == *n ? n_has : set.contains(m); }
  bool missing(std::int64_t m) const { return span && span->holds(m) && !has(m); }
};

// The next number after m, up to `limit`, whose presence in `set` differs from m's, if any: a
// walk of a few numbers must not scan the run of a million frames they lie in.
std::optional<std::int64_t> next_edge(const PresentNumbers& set, std::int64_t m,
                                      std::int64_t limit) {
  if (!set.contains(m)) return set.above(m);
  while (m < limit && set.contains(m + 1)) ++m;
  if (m == kTop) return std::nullopt;
  return m + 1;
}

// Hands changes on, joining each to the one before where they meet.
class Joiner {
 public:
  explicit Joiner(const ChangeVisit& visit) : visit_(visit) {}
  Joiner(const Joiner&) = delete;
  Joiner& operator=(const Joiner&) = delete;
  ~Joiner() {
    if (pending_) visit_(*pending_);
  }
  void add(WatchChange::Kind kind, std::int64_t first, std::int64_t last) {
    if (pending_ && pending_->kind == kind && pending_->last < kTop &&
        pending_->last + 1 == first) {
      pending_->last = last;
      return;
    }
    if (pending_) visit_(*pending_);
    pending_ = WatchChange{kind, first, last};
  }

 private:
  const ChangeVisit& visit_;
  std::optional<WatchChange> pending_;
};

// The listed frames of [first, last], as the runs they make.
void add_listed(Joiner& out, WatchChange::Kind kind, std::int64_t first, std::int64_t last,
                const WatchedFrames& f) {
  if (f.listed == nullptr) return out.add(kind, first, last);
  for (const FrameSpan& s : *f.listed) {
    const std::int64_t low = std::max(first, s.first);
    const std::int64_t high = std::min(last, s.last);
    if (low > high) continue;
    if (s.step == 1) {
      out.add(kind, low, high);
      continue;
    }
    // The first member at or after low; members are first + k * step.
    const std::int64_t offset = (low - s.first) % s.step;
    for (std::int64_t m = offset == 0 ? low : low + (s.step - offset); m <= high; m += s.step) {
      out.add(kind, m, m);
      if (high - m < s.step) break;
    }
  }
}

std::optional<WatchChange::Kind> kind_at(const View& before, const View& after, std::int64_t m) {
  const bool was = before.missing(m);
  const bool is = after.missing(m);
  if (was && !is) return after.has(m) ? WatchChange::Kind::filled : WatchChange::Kind::dropped;
  if (!was && is) return WatchChange::Kind::missing;
  return std::nullopt;
}

// Walks [first, last] in pieces over which nothing changes, cutting at every edge of either side.
void walk(const View& before, const View& after, std::int64_t first, std::int64_t last,
          const WatchedFrames& f, Joiner& out) {
  for (std::int64_t m = first;;) {
    std::int64_t end = last;
    const auto cut = [&](std::optional<std::int64_t> at) {
      if (at && *at > m && *at - 1 < end) end = *at - 1;
    };
    cut(next_edge(before.set, m, last));
    if (&after.set != &before.set) cut(next_edge(after.set, m, last));
    if (before.n) {
      cut(*before.n);
      if (*before.n < kTop) cut(*before.n + 1);
    }
    for (const View* v : {&before, &after}) {
      if (!v->span) continue;
      cut(v->span->low);
      if (v->span->high < kTop) cut(v->span->high + 1);
    }
    if (const auto kind = kind_at(before, after, m)) add_listed(out, *kind, m, end, f);
    if (end == last) return;
    m = end + 1;
  }
}

// The pieces of the number line where the two sides can differ, ascending and apart.
std::vector<Span> merged(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() &&
        (out.back().high >= s.low || (out.back().high < kTop && out.back().high + 1 == s.low))) {
      out.back().high = std::max(out.back().high, s.high);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// Where the spans' ends moved, both spans whole where one side has none, and `n`.
std::vector<Span> moved_parts(const std::optional<Span>& a, const std::optional<Span>& b,
                              std::optional<std::int64_t> n) {
  std::vector<Span> parts;
  if (a && b) {
    parts.push_back({std::min(a->low, b->low), std::max(a->low, b->low)});
    parts.push_back({std::min(a->high, b->high), std::max(a->high, b->high)});
  } else {
    if (a) parts.push_back(*a);
    if (b) parts.push_back(*b);
  }
  if (n) parts.push_back({*n, *n});
  return merged(std::move(parts));
}

void compare(const View& before, const View& after, const std::vector<Span>& parts,
             const WatchedFrames& f, const ChangeVisit& visit) {
  Joiner out(visit);
  for (const Span& part : parts) walk(before, after, part.low, part.high, f, out);
}

}  // namespace

bool WatchedFrames::expects(std::int64_t n) const {
  if ((first && n < *first) || (last && n > *last)) return false;
  if (listed == nullptr) return true;
  return std::any_of(listed->begin(), listed->end(), [n](const FrameSpan& s) {
    return s.first <= n && n <= s.last && (n - s.first) % s.step == 0;
  });
}

void compare_numbers(const PresentNumbers& before, const PresentNumbers& after,
                     const WatchedFrames& frames, const ChangeVisit& visit) {
  const View a{before, span_now(before, frames), std::nullopt};
  const View b{after, span_now(after, frames), std::nullopt};
  std::vector<Span> parts;
  if (a.span) parts.push_back(*a.span);
  if (b.span) parts.push_back(*b.span);
  compare(a, b, merged(std::move(parts)), frames, visit);
}

void compare_one(const PresentNumbers& numbers, std::int64_t n, bool n_was,
                 const WatchedFrames& frames, const ChangeVisit& visit) {
  const View a{numbers, span_before(numbers, n, n_was, frames), n, n_was};
  const View b{numbers, span_now(numbers, frames), std::nullopt};
  compare(a, b, moved_parts(a.span, b.span, n), frames, visit);
}

std::uint64_t missing_count(const PresentNumbers& numbers, const WatchedFrames& frames) {
  std::uint64_t missing = 0;
  const ChangeVisit count = [&](const WatchChange& c) { missing += c.count(); };
  if (numbers.empty() && frames.kept_when_empty && frames.bounded()) {
    Joiner out(count);
    add_listed(out, WatchChange::Kind::missing, *frames.first, *frames.last, frames);
  } else {
    // Against nothing at all, every change is a number missing.
    WatchedFrames from_nothing = frames;
    from_nothing.kept_when_empty = false;
    compare_numbers(PresentNumbers{}, numbers, from_nothing, count);
  }
  return missing;
}

std::int64_t missing_delta(const WatchChange& change) {
  const auto count = static_cast<std::int64_t>(change.count());
  return change.kind == WatchChange::Kind::missing ? count : -count;
}

}  // namespace qvn::cli
