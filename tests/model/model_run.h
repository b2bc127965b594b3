// One run of numbers checked as the model reads the rules: the expected run, the gaps walked in
// exact decimal, the numbers outside, the duplicates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/model/model_frames.h"
#include "tests/model/model_number.h"

namespace qvn::model {

struct Expected {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
};

struct RunEntry {
  Value value;
  std::string name;
  bool empty = false;  // the entry is zero bytes long
};

// Consecutive steps first, first + one step, ..., last, as scaled integers.
struct StepRange {
  Wide first = 0;
  Wide last = 0;
};

struct ModelDuplicate {
  Wide number = 0;  // scaled
  std::vector<std::string> names;
};

enum class Outcome { no_numbers, none_missing, missing, too_many, too_large };

// The wide counts come first, so the struct packs without holes.
struct RunResult {
  Wide smallest = 0;  // every scaled number here is the number times 10^decimals
  Wide largest = 0;
  Wide missing_count = 0;
  Wide outside_count = 0;
  std::vector<StepRange> missing;
  std::vector<StepRange> outside;
  std::vector<ModelDuplicate> duplicates;
  std::vector<StepRange> empty;  // with --empty: the numbers only empty entries carry
  Wide empty_count = 0;
  std::uint64_t count = 0;
  Outcome outcome = Outcome::no_numbers;
  int decimals = 0;
  int status() const;
};

// More missing numbers than this are refused where one line per number is written.
inline constexpr Wide kLineBound = 1'000'000;

// `one_line_each`: the output lists every missing number on its own line.
RunResult check_run(const std::vector<RunEntry>& entries, const Expected& expected, bool duplicates,
                    bool one_line_each);

// A run of whole numbers against the frames listed: every listed frame that no entry carries is
// missing, every number carried that is not listed is outside (a run with a fraction, or a
// number too large, is not narrowed: `check_run` between the list's ends answers for it).
// With --empty: the numbers whose every entry is zero bytes long, which are found, not missing.
void find_empty(RunResult& r, const std::vector<RunEntry>& entries);

RunResult check_frames(const std::vector<RunEntry>& entries, const FrameSet& frames,
                       bool duplicates, bool one_line_each);

}  // namespace qvn::model
