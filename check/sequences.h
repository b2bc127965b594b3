// Splitting a folder's entries into sequences by the bytes around their numbers; needs only text/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "check/extraction.h"
#include "check/run_check.h"

namespace qvn {

// One sequence: the entries whose names share the bytes before the number (`head`) and after
// it (`tail`, a copy mark left out), whatever the number's width: shot.0999.exr and
// shot.1000.exr are one sequence, beauty.0001.exr and depth.0001.exr two.
struct Sequence {
  std::string head;
  std::string tail;
  // The width most numbers are padded to with zeros (shot.0012.exr: 4; the wider of two as
  // common), or 0 when none is.
  std::size_t padding = 0;
  // Names that disagree on the padding: shot.0012.exr beside shot.13.exr or shot.012.exr.
  bool mixed_padding = false;
  RunCheck check;
};

// A name alone in its pattern: no sequence, so nothing is missing around it.
struct Single {
  std::string name;
  SerialNumber number;
  friend bool operator==(const Single&, const Single&) = default;
};

// What names an entry's sequence: the bytes before its number, and those after it in two pieces
// around the copy mark, which is left out.
struct SequenceName {
  std::string_view head;
  std::string_view tail_before_mark;
  std::string_view tail_after_mark;
};

// The pieces of `name`; finds its copy mark first where it was not looked for yet.
SequenceName sequence_name(std::string_view name, Extracted& extracted);

// head, then "%0Nd" for padding N or "%d", then tail, with each "%" of head and tail doubled.
std::string sequence_pattern(const Sequence& sequence);

// Collects entries per sequence; finish() gives the sequences ordered by head, then tail, and
// puts each name alone in its pattern into `singles`, ordered by name, where no end is expected.
class SequenceSplit {
 public:
  SequenceSplit(bool keep_names, std::optional<std::uint64_t> missing_bound)
      : keep_names_(keep_names), missing_bound_(missing_bound) {}
  // `empty`: the entry is zero bytes long.
  void add(const Extracted& taken, std::string_view name, bool empty = false) {
    add_following(taken, name, 1, empty);
  }
  // `count` entries named as `name` is but carrying the whole numbers from `taken`'s on, one
  // each; more than one only where no names are kept (and no lengths asked for).
  void add_following(const Extracted& taken, std::string_view name, std::uint64_t count,
                     bool empty = false);
  std::vector<Sequence> finish(const ExpectedRange& expected, Pacer& pacer,
                               std::vector<Single>& singles);

 private:
  // What a sequence needs while its names come in; the key holds its head and tail.
  struct Open {
    std::size_t head_size = 0;
    // Each width numbers are padded to, with how many are: mostly one.
    std::vector<std::pair<std::size_t, std::uint64_t>> paddings;
    std::size_t shortest_unpadded = 0;  // the narrowest number without a leading zero, or 0
    SerialRun run;
    std::uint64_t entries = 0;
    std::string first_name;  // the one name of a single
  };
  bool keep_names_;
  std::optional<std::uint64_t> missing_bound_;
  std::string key_;  // reused for each entry: head, a NUL (no name holds one), tail
  std::unordered_map<std::string, Open> open_;
  // The last entry's sequence: a folder's names mostly follow one another in the same one.
  std::string last_key_;
  Open* last_ = nullptr;
};

}  // namespace qvn
