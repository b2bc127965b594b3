#include "platform/posix/reader_plan.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace qvn {
namespace {

// Past this many, readers of one folder gain little: they share its blocks' cache and the
// thread that takes their records.
constexpr std::size_t kMostForOneFolder = 8;

std::size_t processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

// QVN_READERS as a count of one or more; 0 where it is unset or not such a count.
std::size_t readers_asked() {
  const char* text = std::getenv("QVN_READERS");  // NOLINT(concurrency-mt-unsafe): read once
  if (text == nullptr) return 0;
  const std::string_view digits(text);
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  return error == std::errc{} && end == digits.data() + digits.size() ? count : 0;
}

}  // namespace

ReaderPlan ReaderPlan::for_this_process() {
  ReaderPlan plan;
  plan.most = processors();
  if (const std::size_t asked = readers_asked(); asked > 0) plan.most = std::min(plan.most, asked);
  return plan;
}

std::size_t ReaderPlan::readers_for(std::uint64_t folder_bytes) const {
  const std::uint64_t by_size = folder_bytes / std::max<std::uint64_t>(folder_bytes_each, 1);
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(by_size, 1, std::min(most, kMostForOneFolder)));
}

}  // namespace qvn
