// A one-line progress on a terminal while a long run goes on: entries listed and folders walked,
// drawn in place once the run has taken longer than a delay and erased at the end. Writes
// straight to its sink; depends on cli/output.h only. The clock is a seam for tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output.h"

namespace qvn::cli {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  Progress(Sink& terminal, Clock::duration delay,
           std::function<Clock::time_point()> now = &Clock::now);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { erase(); }

  // Cheap enough for every entry: the clock is read every 256.
  void entry() {
    if ((++entries_ & 0xFF) == 0) update();
  }
  // Entries listed on another thread, counted when their folder is handed on.
  void entries(std::uint64_t count) { entries_ += count; }
  void folder_done() {
    ++folders_;
    update();
  }
  // Takes the line away, so that other text on the terminal starts where it stood.
  void erase();

 private:
  void update();

  Sink& terminal_;
  Clock::duration delay_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_;
  Clock::time_point drawn_;
  bool drawn_any_ = false;
  std::uint64_t entries_ = 0;
  std::uint64_t folders_ = 0;
  std::size_t shown_ = 0;  // the length of the line on the terminal, 0 when none
};

// The delay before a run shows its progress, from QVN_PROGRESS_DELAY_MS (whole milliseconds),
// about a second where it is not set or not a number.
Progress::Clock::duration progress_delay(const char* milliseconds);

}  // namespace qvn::cli
