#include "platform/posix/posix_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "platform/posix/deferred_signals.h"
#include "platform/posix/posix_file_system.h"

namespace qvn {
namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kLinkHops = 40;  // as many as the kernel follows before ELOOP
constexpr int kNameTries = 16;

enum class Via {
  direct,    // a device or FIFO, written as it stands
  unnamed,   // an O_TMPFILE file, given its name when complete
  named,     // a temporary file beside the target, renamed over it
  in_place,  // the target itself, where its folder takes no new name; the old bytes kept
};

// Where the bytes go and how they get there.
struct Placement {
  std::string target;  // the file that ends up holding the bytes, links followed
  Via via = Via::direct;
  bool replaces = false;  // a file of that name is there to be replaced
  std::string temp;       // the temporary's name, while it has one
};

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside `path` for a temporary; the caller retries while it exists.
std::string temp_name(const std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = folder_of(path) + "/.qvn-";
  for (int i = 0; i < 6; ++i) name.push_back(kDigits[random() % kDigits.size()]);
  return name;
}

mode_t default_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The new file takes the old one's owner where this process may give it, then its mode.
int take_over(int fd, const struct stat* old) {
  if (old == nullptr) return ::fchmod(fd, default_mode()) == 0 ? 0 : errno;
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  return ::fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
}

bool write_all(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Everything from the file's current offset on.
int read_rest(int fd, std::string& bytes) {
  std::array<char, 4096> buf{};
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n == 0) return 0;
    if (n < 0 && errno != EINTR) return errno;
    if (n > 0) bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
}

// Every name this writer gives is made before the call that gives it, so that nothing can fail
// between a temporary's link and its rename; while a temporary has a name (or the target is
// being rewritten in place) the polite ending signals wait.
class PosixFileWriter final : public FileWriter {
 public:
  explicit PosixFileWriter(Placement place) : place_(std::move(place)) {}
  PosixFileWriter(const PosixFileWriter&) = delete;
  PosixFileWriter& operator=(const PosixFileWriter&) = delete;
  ~PosixFileWriter() override { discard(); }

  // A device or FIFO opened as a shell redirection would, but never waiting for a reader.
  FsStatus open_direct() {
    fd_ = ::open(place_.target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return status_from_errno(errno);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return {};
  }

  // A new file beside the old one (`old` null where there is none), or the old one itself
  // where the folder refuses new names but the file may be written, as editors fall back to.
  FsStatus open_replacement(const struct stat* old) {
    if (const int error = open_temporary(); error != 0) {
      if (old != nullptr && (error == EACCES || error == EPERM)) return open_in_place(error);
      return fail(error);
    }
    if (const int error = take_over(fd_, old); error != 0) return fail(error);
    return {};
  }

  FsStatus write(std::string_view bytes) override {
    if (place_.via == Via::in_place) touched_ = true;
    int error = 0;
    if (!write_all(fd_, bytes, error)) return status_from_errno(error);
    written_ += bytes.size();
    return {};
  }

  FsStatus commit() override {
    if (place_.via == Via::direct) return finish_direct();
    if (place_.via == Via::in_place && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      return fail(errno);
    }
    if (::fsync(fd_) != 0) return fail(errno);
    // The bytes are durable from here on, so what close says cannot change the outcome.
    if (place_.via == Via::in_place) return finish();
    // Opened before the name changes, so that only the sync itself can fail after them.
    folder_fd_ = ::open(folder_of(place_.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) return fail(errno);
    if (place_.via == Via::unnamed) {
      if (const int error = link_unnamed(); error != 0) return fail(error);
    }
    // The rename follows the link at once: that is SIGKILL's whole window.
    if (!place_.temp.empty() && ::rename(place_.temp.c_str(), place_.target.c_str()) != 0) {
      return fail(errno);
    }
    place_.temp.clear();
    return finish();
  }

 private:
  int open_temporary() {
    const std::string folder = folder_of(place_.target);
    if (::access("/proc/self/fd", X_OK) == 0) {
      place_.via = Via::unnamed;
      fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (fd_ >= 0) return 0;
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    place_.via = Via::named;
    held_.hold();
    for (int i = 0; i < kNameTries; ++i) {
      std::string candidate = temp_name(place_.target);
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        place_.temp = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  FsStatus open_in_place(int refused) {
    place_.via = Via::in_place;
    held_.hold();
    // Without the old bytes to put back, a failure would leave a damaged file: refuse instead.
    fd_ = ::open(place_.target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return fail(errno == EACCES ? refused : errno);
    if (const int error = read_rest(fd_, old_bytes_); error != 0) return fail(error);
    if (::lseek(fd_, 0, SEEK_SET) != 0) return fail(errno);
    return {};
  }

  // Gives the unnamed file its name: at once where nothing is there, else through a temporary
  // name that the rename takes away again.
  int link_unnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!place_.replaces) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, place_.target.c_str(), AT_SYMLINK_FOLLOW) ==
          0) {
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    held_.hold();
    for (int i = 0; i < kNameTries; ++i) {
      std::string candidate = temp_name(place_.target);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        place_.temp = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  // The new name is the file's only once its folder is synced: until then a power cut may
  // take it back to the old file, so a failed sync is a failed save though the name has moved.
  FsStatus finish() {
    touched_ = false;
    ::close(std::exchange(fd_, -1));
    held_.release();
    if (folder_fd_ < 0) return {};
    // EINVAL: a file system that keeps no folder to sync (as some FUSE ones do).
    const int error = ::fsync(folder_fd_) != 0 && errno != EINVAL ? errno : 0;
    ::close(std::exchange(folder_fd_, -1));
    return error != 0 ? status_from_errno(error) : FsStatus{};
  }

  // Devices and FIFOs cannot be synced; what they took is theirs, but a failed close may mean
  // that they did not take it.
  FsStatus finish_direct() {
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return status_from_errno(errno);
    return {};
  }

  FsStatus fail(int error) {
    discard();
    return status_from_errno(error);
  }

  // Leaves the target as it was, and only then lets a held signal end the program.
  void discard() {
    if (touched_) put_back();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
    if (!place_.temp.empty()) ::unlink(place_.temp.c_str());
    place_.temp.clear();
    held_.release();
  }

  // The old bytes over what was written; their blocks are still the file's, so this needs no
  // new space.
  void put_back() {
    touched_ = false;
    int error = 0;
    if (::lseek(fd_, 0, SEEK_SET) != 0 || !write_all(fd_, old_bytes_, error)) return;
    if (::ftruncate(fd_, static_cast<off_t>(old_bytes_.size())) != 0) return;
    (void)::fsync(fd_);
  }

  int fd_ = -1;
  int folder_fd_ = -1;  // the target's folder, from just before its names change
  Placement place_;
  DeferredSignals held_;
  std::string old_bytes_;
  std::size_t written_ = 0;
  bool touched_ = false;
};

// The name a dangling link points at, followed through further links.
int dangling_end(std::string& path) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    std::array<char, PATH_MAX> buf{};
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;
    const std::string next(buf.data(), static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : folder_of(path).append("/").append(next);
  }
  return ELOOP;
}

// The file an existing link names, so the link stays a link and the file is replaced.
int resolved(std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  path = real;
  std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
  return 0;
}

// A file without any write permission counts as read-only even for root, as it does elsewhere.
FsStatus check_writable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return status_from_errno(EISDIR);
  if ((st.st_mode & kAnyWrite) == 0 || ::access(target.c_str(), W_OK) != 0) {
    return FsStatus{FsCode::access_denied, "the file is read-only"};
  }
  return {};
}

FsStatus open_writer_as(Placement place, const struct stat* old, std::unique_ptr<FileWriter>& out) {
  const bool direct = place.via == Via::direct;
  auto writer = std::make_unique<PosixFileWriter>(std::move(place));
  if (FsStatus s = direct ? writer->open_direct() : writer->open_replacement(old); !s.ok()) {
    return s;
  }
  out = std::move(writer);
  return {};
}

}  // namespace

FsStatus open_posix_writer(const std::string& target_native, std::unique_ptr<FileWriter>& out) {
  std::string target = target_native;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return status_from_errno(errno);
    if (const int error = dangling_end(target); error != 0) return status_from_errno(error);
    return open_writer_as(Placement{target, Via::named, false, {}}, nullptr, out);
  }
  if (FsStatus s = check_writable(target, st); !s.ok()) return s;
  if (!S_ISREG(st.st_mode)) {
    return open_writer_as(Placement{target, Via::direct, true, {}}, nullptr, out);
  }
  if (const int error = resolved(target); error != 0) return status_from_errno(error);
  return open_writer_as(Placement{target, Via::named, true, {}}, &st, out);
}

}  // namespace qvn
