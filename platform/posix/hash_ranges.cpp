#include "platform/posix/hash_ranges.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/posix/batch_queue.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/range_merge.h"

namespace qvn {
namespace {

// ext4's flag of a folder that keeps its hash index (EXT4_INDEX_FL), as FS_IOC_GETFLAGS tells it.
constexpr int kHashIndexed = 0x1000;

// The end markers that ext4 gives a hashed folder's listing: 64-bit positions, or the 32-bit ones
// that old callers get.
constexpr std::array<std::uint64_t, 2> kEndMarkers{LLONG_MAX, 0x7fffffff};

// The bytes of one read by one thread: about 2,000 names of a render's length.
constexpr std::size_t kBatchBytes = std::size_t{64} * 1024;
// Buffers for each thread: one being filled while others wait to be taken.
constexpr std::size_t kBuffersEach = 3;

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

const dirent64* record_at(const char* bytes, std::size_t at) {
  return reinterpret_cast<const dirent64*>(bytes + at);
}

std::uint64_t next_position(const dirent64& record) {
  return static_cast<std::uint64_t>(record.d_off);
}

ssize_t read_records(int fd, char* buffer, std::size_t bytes) {
  ssize_t got = 0;
  do {
    got = ::getdents64(fd, buffer, bytes);
  } while (got < 0 && errno == EINTR);
  return got;
}

// One thread's part: the entries whose positions lie in [start, end).
class RangeReader {
 public:
  RangeReader(int folder_fd, std::size_t index, std::uint64_t start, std::uint64_t end,
              BatchQueue& queue, const std::function<void()>& after_first_read)
      : folder_fd_(folder_fd),
        index_(index),
        start_(start),
        end_(end),
        queue_(queue),
        after_first_read_(after_first_read) {}

  FsStatus run() {
    // A descriptor of its own, with a place of its own in the listing.
    const Descriptor d{::openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0) return status_from_errno(errno);
    if (::lseek(d.fd, static_cast<off_t>(start_), SEEK_SET) < 0) return status_from_errno(errno);
    for (;;) {
      char* buffer = queue_.free_buffer();
      if (buffer == nullptr) return {};
      const ssize_t got = read_records(d.fd, buffer, queue_.bytes_each());
      if (got <= 0) {
        queue_.give_back(buffer);
        return got < 0 ? status_from_errno(errno) : FsStatus{};
      }
      if (first_ && after_first_read_) after_first_read_();
      auto bytes = static_cast<std::size_t>(got);
      bool doubtful = false;
      const bool more = cut_at_end(buffer, bytes, doubtful);
      queue_.hand({buffer, bytes, index_, doubtful});
      if (!more) return {};
    }
  }

 private:
  // Shortens `bytes` to the records that lie in the range; false once the range has ended. An
  // entry's record tells the position of the entry after it, so the first one read has none to
  // tell its own: where the next one lies past the end, it may too, and it goes alone, marked
  // doubtful, for the next range's records to settle where they are taken.
  bool cut_at_end(const char* buffer, std::size_t& bytes, bool& doubtful) {
    for (std::size_t at = 0; at < bytes;) {
      const dirent64* record = record_at(buffer, at);
      if (first_) {
        first_ = false;
        if (next_position(*record) >= end_) {
          bytes = record->d_reclen;
          doubtful = true;
          return false;
        }
      } else if (next_at_ >= end_) {
        bytes = at;
        return false;
      }
      next_at_ = next_position(*record);
      at += record->d_reclen;
    }
    return true;
  }

  int folder_fd_;
  std::size_t index_;
  std::uint64_t start_;
  std::uint64_t end_;
  BatchQueue& queue_;
  const std::function<void()>& after_first_read_;
  bool first_ = true;
  std::uint64_t next_at_ = 0;  // the position of the entry after the last one read
};

// The threads of one read, each with its range's outcome; stopped and joined on every road out,
// a taker's exception included.
class RangeThreads {
 public:
  RangeThreads(int folder_fd, const std::vector<std::uint64_t>& starts,
               const AfterFirstRead& after_first_read)
      : queue_(starts.size() * kBuffersEach, kBatchBytes, starts.size()),
        outcomes_(starts.size()),
        errors_(starts.size()) {
    threads_.reserve(starts.size());
    try {
      start(folder_fd, starts, after_first_read);
    } catch (...) {
      stop();  // those started may wait for buffers that nobody takes
      throw;
    }
  }
  ~RangeThreads() { stop(); }
  RangeThreads(const RangeThreads&) = delete;
  RangeThreads& operator=(const RangeThreads&) = delete;

  BatchQueue& queue() { return queue_; }

  // The first range's failure, once every thread has ended.
  FsStatus finish() {
    stop();
    for (std::size_t i = 0; i < outcomes_.size(); ++i) {
      if (errors_[i]) std::rethrow_exception(errors_[i]);
      if (!outcomes_[i].ok()) return outcomes_[i];
    }
    return {};
  }

 private:
  void start(int folder_fd, const std::vector<std::uint64_t>& starts,
             const AfterFirstRead& after_first_read) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::uint64_t end = i + 1 < starts.size() ? starts[i + 1] : UINT64_MAX;
      threads_.emplace_back([this, folder_fd, &after_first_read, start = starts[i], end, i] {
        try {
          const std::function<void()> hook =
              after_first_read ? [&] { after_first_read(i); } : std::function<void()>{};
          RangeReader reader(folder_fd, i, start, end, queue_, hook);
          outcomes_[i] = reader.run();
        } catch (...) {
          errors_[i] = std::current_exception();
        }
        queue_.producer_done(i);
      });
    }
  }

  void stop() {
    queue_.cancel();
    threads_.clear();  // joins
  }

  BatchQueue queue_;
  std::vector<FsStatus> outcomes_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::jthread> threads_;
};

}  // namespace

FsStatus hash_position_end(int folder_fd, std::optional<std::uint64_t>& end) {
  end.reset();
  struct statfs fs {};
  if (::fstatfs(folder_fd, &fs) != 0 || fs.f_type != EXT4_SUPER_MAGIC) return {};
  int flags = 0;
  if (::ioctl(folder_fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & kHashIndexed) == 0) return {};
  // A hashed folder's end is its end marker; ext2's driver, which shares the magic number but
  // not the hash index, and an unhashed folder end at their size.
  const off_t at = ::lseek(folder_fd, 0, SEEK_CUR);
  if (at < 0) return status_from_errno(errno);
  const off_t last = ::lseek(folder_fd, 0, SEEK_END);
  const int error = errno;
  if (::lseek(folder_fd, at, SEEK_SET) != at) return status_from_errno(errno);
  if (last < 0) return status_from_errno(error);
  const auto marker = static_cast<std::uint64_t>(last);
  for (const std::uint64_t known : kEndMarkers) {
    if (marker == known) end = marker;
  }
  return {};
}

std::vector<std::uint64_t> even_starts(std::uint64_t end, std::size_t readers) {
  std::vector<std::uint64_t> starts;
  starts.reserve(readers);
  const std::uint64_t width = end / readers;
  for (std::size_t i = 0; i < readers; ++i) starts.push_back(width * i);
  return starts;
}

FsStatus hash_range_starts(int folder_fd, const ReaderPlan& plan,
                           std::vector<std::uint64_t>& starts) {
  starts.clear();
  if (plan.most < 2) return {};
  struct stat st {};
  if (::fstat(folder_fd, &st) != 0) return {};
  const std::size_t readers = plan.readers_for(static_cast<std::uint64_t>(st.st_size));
  if (readers < 2) return {};
  std::optional<std::uint64_t> end;
  if (FsStatus s = hash_position_end(folder_fd, end); !s.ok()) return s;
  if (end) starts = even_starts(*end, readers);
  return {};
}

std::optional<FsStatus> read_hash_ranges(int folder_fd, const std::vector<std::uint64_t>& starts,
                                         const TakeRecords& take,
                                         const AfterFirstRead& after_first_read) {
  std::optional<RangeThreads> threads;
  try {
    threads.emplace(folder_fd, starts, after_first_read);
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: one reader does it all
  }
  BatchQueue& queue = threads->queue();
  RangeMerge merge(starts.size(), take);
  while (const std::optional<BatchQueue::Batch> batch = queue.next()) {
    merge.add(*batch);
    queue.give_back(batch->buffer);
  }
  merge.finish();
  return threads->finish();
}

}  // namespace qvn
