/*
 * Checks one run of numbers in exact integers. check_run brings the entries to one common number
 * of decimals, drops repeats, settles both ends from what is expected or found, and has walk note
 * the gaps and the numbers outside. check_frames starts from that result and, for whole numbers,
 * replaces both lists with set differences against the listed frames. find_empty adds to a
 * finished result and relies on its decimals, so it comes after either check and before status is
 * asked.
 */
#include "tests/model/model_run.h"

#include <algorithm>
#include <map>
#include <set>

namespace qvn::model {
namespace {

struct Scaled {
  Wide value;
  const std::string* name;
};

// Each entry's number times 10^k, k the most decimals any has; none when one does not fit.
std::optional<std::vector<Scaled>> scale_all(const std::vector<RunEntry>& entries, int k) {
  std::vector<Scaled> out;
  for (const RunEntry& e : entries) {
    // With k = 3, 0.5 is 5 with one decimal and becomes 5 * 10^2 = 500, while 2 becomes 2000.
    const auto s = scaled(e.value.number.unscaled, k - e.value.number.decimals);
    if (!s) return std::nullopt;
    out.push_back(Scaled{*s, &e.name});
  }
  return out;
}

// Runs of values, each one step above the one before.
std::vector<StepRange> ranges_of(const std::vector<Wide>& sorted_values, Wide step) {
  std::vector<StepRange> out;
  for (const Wide v : sorted_values) {
    if (!out.empty() && out.back().last + step == v) {
      out.back().last = v;
    } else {
      out.push_back(StepRange{v, v});
    }
  }
  return out;
}

// All values are scaled and step is one whole, 10^k. A number between the ends but off the step
// from lo lands in neither list: between 1 and 4, 2.5 fills no gap and is not outside.
void walk(RunResult& r, const std::vector<Wide>& distinct, Wide lo, Wide hi, Wide step) {
  std::vector<Wide> inside;
  std::vector<Wide> outside;
  for (const Wide v : distinct) {
    if (v < lo || v > hi) {
      outside.push_back(v);
    } else if ((v - lo) % step == 0) {
      inside.push_back(v);
    }
  }
  // hi need not lie on a step: 0.4 to 3 scales to 4 and 30 with step 10, and 4 + 26 / 10 * 10 = 24
  // makes 2.4 the last.
  const Wide top = lo + (hi - lo) / step * step;  // the last step within the expected run
  Wide next = lo;                                 // the first step not yet accounted for
  for (const Wide v : inside) {
    if (v > next) r.missing.push_back(StepRange{next, v - step});
    next = v + step;
  }
  // Covers the tail, and the whole run when nothing lay inside.
  if (next <= top) r.missing.push_back(StepRange{next, top});
  for (const StepRange& m : r.missing) r.missing_count += (m.last - m.first) / step + 1;
  r.outside = ranges_of(outside, step);
  r.outside_count = static_cast<Wide>(outside.size());
}

void find_duplicates(RunResult& r, const std::vector<Scaled>& numbers) {
  std::map<Wide, std::vector<std::string>> by_number;
  for (const Scaled& s : numbers) by_number[s.value].push_back(*s.name);
  for (auto& [number, names] : by_number) {
    if (names.size() < 2) continue;
    std::sort(names.begin(), names.end());
    r.duplicates.push_back(ModelDuplicate{number, names});
  }
}

// Where both ends are expected and no entry yields a number, every expected number is missing.
RunResult nothing_found(const Expected& expected, bool one_line_each) {
  RunResult r;
  if (!expected.first || !expected.last || *expected.first > *expected.last) return r;
  // Widened before the subtraction, which could overflow 64 bits.
  const Wide count = Wide{*expected.last} - *expected.first + 1;
  if (count > Wide{UINT64_MAX}) {
    r.outcome = Outcome::too_large;
    return r;
  }
  // Set before the bound is tested, so a too_many result still carries its count.
  r.missing_count = count;
  if (one_line_each && count > kLineBound) {
    r.outcome = Outcome::too_many;
    return r;
  }
  r.outcome = Outcome::missing;
  r.missing.push_back(StepRange{*expected.first, *expected.last});
  return r;
}

}  // namespace

// Numbers outside do not count against a run; duplicates or empty entries turn a run without gaps
// from 0 to 1.
int RunResult::status() const {
  switch (outcome) {
    case Outcome::no_numbers:
      return 3;
    case Outcome::none_missing:
      return duplicates.empty() && empty.empty() ? 0 : 1;
    case Outcome::missing:
      return 1;
    case Outcome::too_many:
    case Outcome::too_large:
      break;
  }
  return 2;
}

RunResult check_run(const std::vector<RunEntry>& entries, const Expected& expected, bool duplicates,
                    bool one_line_each) {
  RunResult r;
  r.count = entries.size();
  if (entries.empty()) return nothing_found(expected, one_line_each);
  // Stands for the early returns below, until every number and both ends are known to fit.
  r.outcome = Outcome::too_large;
  int k = 0;
  for (const RunEntry& e : entries) {
    if (e.value.too_large) return r;
    k = std::max(k, e.value.number.decimals);
  }
  const auto numbers = scale_all(entries, k);
  // An absent end gets a placeholder 0, so an empty optional means only that a given end does not
  // fit.
  const auto first = expected.first ? scaled(*expected.first, k) : std::optional<std::int64_t>(0);
  const auto last = expected.last ? scaled(*expected.last, k) : std::optional<std::int64_t>(0);
  if (!numbers || !first || !last) return r;
  r.decimals = k;
  std::vector<Wide> distinct;
  for (const Scaled& s : *numbers) distinct.push_back(s.value);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  r.smallest = distinct.front();
  r.largest = distinct.back();
  Wide lo = expected.first ? Wide{*first} : r.smallest;
  // With 8 expected first and 1 3 7 found, hi is 8 rather than 7, so 8 itself is missing.
  Wide hi = expected.last ? Wide{*last} : std::max(lo, r.largest);
  // An expected last below every number pulls lo down to it: 5 6 with last 3 walks from 3 to 3 and
  // misses 3.
  if (!expected.first && expected.last) lo = std::min(hi, r.smallest);
  walk(r, distinct, lo, hi, power_of_ten(k));
  if (duplicates) find_duplicates(r, *numbers);
  if (one_line_each && r.missing_count > kLineBound) {
    // The gaps go unlisted; what else the run holds is still told.
    r.outcome = Outcome::too_many;
    r.missing.clear();
    return r;
  }
  r.outcome = r.missing_count > 0 ? Outcome::missing : Outcome::none_missing;
  return r;
}

void find_empty(RunResult& r, const std::vector<RunEntry>& entries) {
  if (r.outcome == Outcome::too_large || entries.empty()) return;
  std::map<Wide, bool> all_empty;
  for (const RunEntry& e : entries) {
    const auto s = scaled(e.value.number.unscaled, r.decimals - e.value.number.decimals);
    if (!s) return;
    // A number counts as empty only while each entry carrying it is; one entry with content clears
    // it for good.
    const auto [at, fresh] = all_empty.try_emplace(*s, e.empty);
    if (!fresh) at->second = at->second && e.empty;
  }
  std::vector<Wide> numbers;
  for (const auto& [n, empty] : all_empty) {
    if (empty) numbers.push_back(n);
  }
  r.empty = ranges_of(numbers, power_of_ten(r.decimals));
  r.empty_count = static_cast<Wide>(numbers.size());
}

RunResult check_frames(const std::vector<RunEntry>& entries, const FrameSet& frames,
                       bool duplicates, bool one_line_each) {
  // frames must hold at least one frame, since both ends are read without a test.
  const Expected ends{*frames.begin(), *frames.rbegin()};
  RunResult r = check_run(entries, ends, duplicates, false);
  if (r.outcome == Outcome::too_large || r.decimals > 0) return r;
  std::set<Wide> carried;
  // With no decimals the scale is 1, so unscaled is the number itself and compares with a frame
  // directly.
  for (const RunEntry& e : entries) carried.insert(e.value.number.unscaled);
  std::vector<Wide> missing;
  for (const std::int64_t f : frames) {
    if (!carried.contains(f)) missing.push_back(f);
  }
  std::vector<Wide> outside;
  for (const Wide n : carried) {
    if (!frames.contains(static_cast<std::int64_t>(n))) outside.push_back(n);
  }
  r.missing = ranges_of(missing, 1);
  r.missing_count = static_cast<Wide>(missing.size());
  r.outside = ranges_of(outside, 1);
  r.outside_count = static_cast<Wide>(outside.size());
  r.outcome = missing.empty() ? Outcome::none_missing : Outcome::missing;
  if (entries.empty()) r.outcome = missing.empty() ? Outcome::no_numbers : Outcome::missing;
  // The bound is held against the listed frames not found, not the span: 1 and 5000000 listed are
  // two lines at most.
  if (one_line_each && r.missing_count > kLineBound) {
    r.outcome = Outcome::too_many;
    r.missing.clear();
  }
  return r;
}

}  // namespace qvn::model
