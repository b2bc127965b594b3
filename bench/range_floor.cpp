// The floor for reading a folder as the check reads it: the same split of ext4's hash positions
// and the same threads (QVN_READERS and the processor set heeded alike), each counting the
// entries of its own range and doing nothing else. With --stat each thread also looks up every
// name it reads (fstatat), the floor for a check that looks each entry up.
// Prints the entries seen and the readers, so that no loop can be left out.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/posix/hash_ranges.h"
#include "platform/posix/reader_plan.h"

namespace {

// As much as one read by one of the check's readers.
constexpr std::size_t kReadBytes = std::size_t{64} * 1024;

struct Range {
  std::uint64_t start = 0;
  std::uint64_t end = UINT64_MAX;
};

struct Outcome {
  long entries = 0;
  int error = 0;  // errno of the call that failed, 0 where none did
};

// A record tells the position of the entry after it, so the range ends once the position of the
// next one to be read is past it.
Outcome count_range(const char* folder, Range range, bool look_up) {
  Outcome outcome;
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::lseek(fd, static_cast<off_t>(range.start), SEEK_SET) < 0) {
    outcome.error = errno;
    if (fd >= 0) ::close(fd);
    return outcome;
  }
  std::vector<std::uint64_t> words(kReadBytes / sizeof(std::uint64_t));  // aligned for dirent64
  const auto* bytes = reinterpret_cast<const char*>(words.data());
  std::uint64_t next_at = range.start;
  for (;;) {
    const ssize_t got = ::getdents64(fd, words.data(), kReadBytes);
    if (got <= 0) {
      outcome.error = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t at = 0; at < got && next_at < range.end;) {
      const auto* record = reinterpret_cast<const dirent64*>(bytes + at);
      struct stat st {};
      if (look_up && ::fstatat(fd, record->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        outcome.error = errno;
      }
      ++outcome.entries;
      next_at = static_cast<std::uint64_t>(record->d_off);
      at += record->d_reclen;
    }
    if (next_at >= range.end) break;
  }
  ::close(fd);
  return outcome;
}

// The check's ranges for this folder, or one over the whole folder where it reads on one thread.
std::vector<Range> ranges_for(const char* folder) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::uint64_t> starts;
  const bool split = qvn::hash_range_starts(fd, qvn::ReaderPlan::for_this_process(), starts).ok();
  ::close(fd);
  if (!split || starts.empty()) return {Range{}};
  std::vector<Range> ranges;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    ranges.push_back({starts[i], i + 1 < starts.size() ? starts[i + 1] : UINT64_MAX});
  }
  return ranges;
}

}  // namespace

int main(int argc, char** argv) {
  const bool look_up = argc == 3 && std::string_view(argv[1]) == "--stat";
  if (argc != 2 && !look_up) {
    std::fputs("usage: range_floor [--stat] FOLDER\n", stderr);
    return 2;
  }
  const char* folder = argv[argc - 1];
  const std::vector<Range> ranges = ranges_for(folder);
  if (ranges.empty()) {
    std::perror(folder);
    return 2;
  }
  std::vector<Outcome> outcomes(ranges.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      threads.emplace_back([&, i] { outcomes[i] = count_range(folder, ranges[i], look_up); });
    }
  }
  long entries = 0;
  for (const Outcome& outcome : outcomes) {
    if (outcome.error != 0) {
      std::fprintf(stderr, "%s: %s\n", folder, std::strerror(outcome.error));
      return 2;
    }
    entries += outcome.entries;
  }
  std::printf("%ld %zu\n", entries, ranges.size());
  return 0;
}
