#include "check/sequences.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qvn {
namespace {

void append_doubling_percent(std::string& out, std::string_view text) {
  for (const char c : text) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
}

// Whether `key` is head, a NUL, then the two pieces of the tail, without building that key.
bool key_is(std::string_view key, std::string_view head, std::string_view tail_a,
            std::string_view tail_b) {
  return key.size() == head.size() + 1 + tail_a.size() + tail_b.size() &&
         key.substr(0, head.size()) == head && key[head.size()] == '\0' &&
         key.substr(head.size() + 1, tail_a.size()) == tail_a &&
         key.substr(head.size() + 1 + tail_a.size()) == tail_b;
}

void count_padding(std::vector<std::pair<std::size_t, std::uint64_t>>& paddings, std::size_t width,
                   std::uint64_t entries) {
  for (auto& [w, count] : paddings) {
    if (w == width) {
      count += entries;
      return;
    }
  }
  paddings.emplace_back(width, entries);
}

// The padding most numbers have, the wider of two as common, so that the pattern does not hang
// on the order the names were listed in; 0 when none is padded.
std::size_t most_common(const std::vector<std::pair<std::size_t, std::uint64_t>>& paddings) {
  std::pair<std::size_t, std::uint64_t> best{0, 0};
  for (const auto& [width, count] : paddings) {
    if (count > best.second || (count == best.second && width > best.first)) best = {width, count};
  }
  return best.first;
}

}  // namespace

std::string sequence_pattern(const Sequence& sequence) {
  std::string out;
  append_doubling_percent(out, sequence.head);
  out.append(sequence.padding > 0 ? "%0" + std::to_string(sequence.padding) + "d" : "%d");
  append_doubling_percent(out, sequence.tail);
  return out;
}

SequenceName sequence_name(std::string_view name, Extracted& extracted) {
  if (extracted.mark_end == 0) find_copy_mark(name, extracted);
  const std::size_t mark_end = std::max(extracted.mark_end, extracted.end);
  const std::size_t mark_begin = extracted.mark_end > 0 ? extracted.mark_begin : mark_end;
  return {name.substr(0, extracted.begin), name.substr(extracted.end, mark_begin - extracted.end),
          name.substr(mark_end)};
}

void SequenceSplit::add_following(const Extracted& taken, std::string_view name,
                                  std::uint64_t count, bool empty) {
  Extracted extracted = taken;
  const auto [head, tail_a, tail_b] = sequence_name(name, extracted);
  if (last_ == nullptr || !key_is(last_key_, head, tail_a, tail_b)) {
    key_.assign(head).append(1, '\0').append(tail_a).append(tail_b);
    auto found = open_.find(key_);
    if (found == open_.end()) {
      found = open_
                  .emplace(key_, Open{extracted.begin,
                                      {},
                                      0,
                                      SerialRun(keep_names_, missing_bound_),
                                      0,
                                      std::string(name)})
                  .first;
    }
    last_ = &found->second;  // elements stay in place as the table grows
    last_key_ = key_;
  }
  Open& open = *last_;
  open.entries += count;
  if (extracted.padded_width > 0) {
    count_padding(open.paddings, extracted.padded_width, count);
  } else {
    const std::size_t width = extracted.end - extracted.begin;
    if (open.shortest_unpadded == 0 || width < open.shortest_unpadded) {
      open.shortest_unpadded = width;
    }
  }
  if (count == 1) {
    open.run.add(extracted, name, empty);
  } else {
    open.run.add_following(extracted.number.scaled, count);
  }
}

std::vector<Sequence> SequenceSplit::finish(const ExpectedRange& expected, Pacer& pacer,
                                            std::vector<Single>& singles) {
  last_ = nullptr;
  const std::size_t singles_before = singles.size();
  std::vector<Sequence> out;
  out.reserve(open_.size());
  // Each sequence leaves the table as it is finished, so the two are not held whole at once.
  for (auto it = open_.begin(); it != open_.end(); it = open_.erase(it)) {
    const std::string& key = it->first;
    Open& open = it->second;
    // Alone in its pattern a name is no sequence (a readme1.txt beside the frames), unless it
    // is one of the frames expected: then a pass of which one frame came is missing the others.
    // One too large to hold is still refused as a run.
    RunCheck check = open.run.finish(expected, pacer);
    const bool expects = expected.first || expected.last;
    const bool alone = open.entries == 1 && (!expects || !check.outside.empty());
    if (alone && check.outcome != RunCheck::Outcome::too_large) {
      singles.push_back(Single{std::move(open.first_name), check.smallest});
      continue;
    }
    Sequence& sequence = out.emplace_back();
    sequence.head = key.substr(0, open.head_size);
    sequence.tail = key.substr(open.head_size + 1);
    sequence.padding = most_common(open.paddings);
    // An unpadded number narrower than the padding disagrees with it: 13 beside 0012.
    sequence.mixed_padding =
        open.paddings.size() > 1 || (sequence.padding > 0 && open.shortest_unpadded > 0 &&
                                     open.shortest_unpadded < sequence.padding);
    sequence.check = std::move(check);
  }
  std::sort(out.begin(), out.end(), [](const Sequence& a, const Sequence& b) {
    return a.head != b.head ? a.head < b.head : a.tail < b.tail;
  });
  std::sort(singles.begin() + static_cast<std::ptrdiff_t>(singles_before), singles.end(),
            [](const Single& a, const Single& b) { return a.name < b.name; });
  return out;
}

}  // namespace qvn
