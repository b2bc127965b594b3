// What changes in a folder's missing numbers when an entry comes or goes, found by walking only
// the numbers that can have changed: the number itself and the ends of the run where they
// move. Needs cli/present_numbers.h and cli/frames.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/frames.h"
#include "cli/present_numbers.h"

namespace qvn::cli {

// The frames a watched run should hold: the ends given (--first, --last, or those of --frames)
// and, with --frames, the frames listed between them.
struct WatchedFrames {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
  const FrameList* listed = nullptr;
  // The run is waited for: with both ends given, its frames are missing even while it holds
  // none, so a frame going leaves a gap rather than taking the run away.
  bool kept_when_empty = false;
  // Both ends given, so that a run can be complete.
  bool bounded() const { return first && last; }
  // n is one of the frames the run should hold.
  bool expects(std::int64_t n) const;
};

// filled: missing before, carried now; missing: missing now and not before; dropped: missing
// before, and no longer in the run since an end of it moved back past them.
struct WatchChange {
  enum class Kind { filled, missing, dropped };
  Kind kind = Kind::filled;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::uint64_t count() const { return static_cast<std::uint64_t>(last - first) + 1; }
};

using ChangeVisit = std::function<void(const WatchChange&)>;

// Every change from `before` to `after` (a folder listed again), ascending, adjacent ones of a
// kind joined; an empty set has nothing missing.
void compare_numbers(const PresentNumbers& before, const PresentNumbers& after,
                     const WatchedFrames& frames, const ChangeVisit& visit);

// The changes once `numbers` has taken in one entry's coming or going: `n` was carried before
// where `n_was` says so, every other number as it is now.
void compare_one(const PresentNumbers& numbers, std::int64_t n, bool n_was,
                 const WatchedFrames& frames, const ChangeVisit& visit);

// How many numbers the run misses.
std::uint64_t missing_count(const PresentNumbers& numbers, const WatchedFrames& frames);

// How many numbers the change adds to the missing (or takes away, as a negative count).
std::int64_t missing_delta(const WatchChange& change);

}  // namespace qvn::cli
