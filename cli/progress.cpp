#include "cli/progress.h"

#include "cli/messages.h"

#include <charconv>
#include <cstring>

namespace qvn::cli {
namespace {

// Often enough to be seen moving, seldom enough to cost nothing beside the listing.
constexpr auto kRedraw = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(Sink& terminal, Clock::duration delay, std::function<Clock::time_point()> now)
    : terminal_(terminal), delay_(delay), now_(std::move(now)), start_(now_()) {}

void Progress::update() {
  const Clock::time_point now = now_();
  if (now - start_ < delay_) return;
  if (drawn_any_ && now - drawn_ < kRedraw) return;
  drawn_any_ = true;
  drawn_ = now;
  // Each of the four forms whole, so that a language may word them as it needs.
  const std::string_view form = entries_ == 1
                                    ? (folders_ == 1 ? tr("%1 entry listed, %2 folder walked")
                                                     : tr("%1 entry listed, %2 folders walked"))
                                    : (folders_ == 1 ? tr("%1 entries listed, %2 folder walked")
                                                     : tr("%1 entries listed, %2 folders walked"));
  std::string line =
      "qvn-check: " + format(form, {std::to_string(entries_), std::to_string(folders_)});
  // A shorter line than the last leaves none of the last behind.
  const std::size_t length = line.size();
  if (length < shown_) line.append(shown_ - length, ' ');
  terminal_.write("\r" + line);
  shown_ = length > shown_ ? length : shown_;
}

void Progress::erase() {
  if (shown_ == 0) return;
  terminal_.write("\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}

Progress::Clock::duration progress_delay(const char* milliseconds) {
  std::uint32_t ms = 0;
  const char* const end =
      milliseconds == nullptr ? nullptr : milliseconds + std::strlen(milliseconds);
  if (milliseconds == nullptr || std::from_chars(milliseconds, end, ms).ptr != end ||
      milliseconds == end) {
    return std::chrono::seconds(1);
  }
  return std::chrono::milliseconds(ms);
}

}  // namespace qvn::cli
