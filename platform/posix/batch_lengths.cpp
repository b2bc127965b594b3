/*
 * Finds the sizes of the regular files in one directory read, lazily and on several threads.
 * start() only records the buffer; the first length_at() collects the candidates' offsets and
 * fills in their lengths, and later calls just search that vector. The entries must stay in place
 * until that first look-up has ended.
 */
#include "platform/posix/batch_lengths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/posix/posix_file_system.h"

namespace qvn {
namespace {

// Lookups a thread takes at a time, and the most threads: beyond a few the kernel's own locks
// and the machine's other work leave little to gain.
constexpr std::size_t kChunk = 64;
constexpr unsigned kMostThreads = 8;

// An entry gone since the listing is no file; any other failure leaves its length unknown.
std::optional<std::uint64_t> file_length(int folder_fd, const char* name, int& error) {
  struct stat st {};
  // A symbolic link is examined itself, not its target, so it fails the regular-file test below.
  if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) error = errno;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

const dirent64& entry_at(const char* entries, ssize_t offset) {
  return *reinterpret_cast<const dirent64*>(entries + offset);
}

}  // namespace

void BatchLengths::start(const char* entries, ssize_t got) {
  entries_ = entries;
  got_ = got;
  looked_up_ = false;
  lengths_.clear();
}

std::optional<std::uint64_t> BatchLengths::length_at(ssize_t offset) {
  if (!looked_up_) look_up_from(offset);
  const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), offset,
                                   [](const auto& kept, ssize_t at) { return kept.first < at; });
  if (it == lengths_.end() || it->first != offset) return std::nullopt;
  return it->second;
}

void BatchLengths::look_up_from(ssize_t offset) {
  looked_up_ = true;
  asked_ = true;
  for (ssize_t at = offset; at < got_; at += entry_at(entries_, at).d_reclen) {
    const unsigned char type = entry_at(entries_, at).d_type;
    // Offsets are appended in ascending order, which the binary search in length_at() needs.
    if (type == DT_REG || type == DT_UNKNOWN) lengths_.emplace_back(at, std::nullopt);
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // Each fetch_add claims a separate chunk, so no two threads write the same element: 150
    // entries give begins of 0, 64 and 128, and 192 ends the loop.
    for (std::size_t begin = next.fetch_add(kChunk); begin < lengths_.size();
         begin = next.fetch_add(kChunk)) {
      const std::size_t end = std::min(begin + kChunk, lengths_.size());
      for (std::size_t i = begin; i < end; ++i) {
        int error = 0;
        lengths_[i].second =
            file_length(folder_fd_, entry_at(entries_, lengths_[i].first).d_name, error);
        int none = 0;
        if (error != 0) failed_.compare_exchange_strong(none, error);
      }
    }
  };
  // 150 entries allow 150 / 64 = 2 threads at most, this one included; under 128 no helper starts.
  const auto wanted = std::min<std::size_t>(
      {std::max(1U, std::thread::hardware_concurrency()), kMostThreads, lengths_.size() / kChunk});
  // Destroying the helpers joins them, so every look-up has ended before this returns.
  std::vector<std::jthread> helpers;
  for (std::size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers: this thread does the rest
    }
  }
  work();
}

FsStatus BatchLengths::failure() const {
  const int error = failed_.load();
  return error == 0 ? FsStatus{} : status_from_errno(error);
}

}  // namespace qvn
