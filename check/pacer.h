// Keeps the window system served during long work: `tick` is cheap enough to call per item, and
// calls `serve` whenever the interval has passed. Depends only on the standard library.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace qvn {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Pacer(std::function<void()> serve = {},
                 Clock::duration interval = std::chrono::milliseconds(10))
      : serve_(std::move(serve)), interval_(interval), last_(Clock::now()) {}

  // The clock is read every 256 ticks, so one tick's work must stay well under interval / 256.
  void tick() {
    if (serve_ && (++ticks_ & 0xFF) == 0) check();
  }

  // Serves now if the interval has passed, for work that comes in large pieces.
  void check() {
    if (!serve_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_ < interval_) return;
    last_ = now;
    serve_();
  }

 private:
  std::function<void()> serve_;
  Clock::duration interval_;
  Clock::time_point last_;
  std::uint32_t ticks_ = 0;
};

}  // namespace qvn
