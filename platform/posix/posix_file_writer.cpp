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

#include "platform/posix/posix_file_system.h"

namespace qvn {
namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kLinkHops = 40;  // as many as the kernel follows before ELOOP
constexpr int kNameTries = 16;

enum class Via {
  direct,   // a device or FIFO, written as it stands
  unnamed,  // an O_TMPFILE file, given its name when complete
  named,    // a temporary file beside the target, renamed over it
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

class PosixFileWriter final : public FileWriter {
 public:
  PosixFileWriter(int fd, Placement place) : fd_(fd), place_(std::move(place)) {}
  PosixFileWriter(const PosixFileWriter&) = delete;
  PosixFileWriter& operator=(const PosixFileWriter&) = delete;
  ~PosixFileWriter() override { discard(); }

  FsStatus write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return status_from_errno(errno);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  FsStatus commit() override {
    // Devices and FIFOs cannot be synced; what they took is theirs.
    if (::fsync(fd_) != 0 && errno != EINVAL) return status_from_errno(errno);
    if (place_.via == Via::unnamed) {
      if (const int error = link_unnamed(); error != 0) return fail(error);
    }
    // The rename follows the link at once: a named temporary lives for two calls at most.
    if (!place_.temp.empty() && ::rename(place_.temp.c_str(), place_.target.c_str()) != 0) {
      return fail(errno);
    }
    place_.temp.clear();
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return status_from_errno(errno);
    return {};
  }

 private:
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
    for (int i = 0; i < kNameTries; ++i) {
      const std::string temp = temp_name(place_.target);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        place_.temp = temp;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  FsStatus fail(int error) {
    discard();
    return status_from_errno(error);
  }
  void discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!place_.temp.empty()) ::unlink(place_.temp.c_str());
    place_.temp.clear();
  }

  int fd_;
  Placement place_;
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

mode_t default_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A file without any write permission counts as read-only even for root, as it does elsewhere.
FsStatus check_writable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return status_from_errno(EISDIR);
  if ((st.st_mode & kAnyWrite) == 0 || ::access(target.c_str(), W_OK) != 0) {
    return FsStatus{FsCode::access_denied, "the file is read-only"};
  }
  return {};
}

// A device or FIFO opened as a shell redirection would, but never waiting for a reader.
FsStatus open_direct(const std::string& target, std::unique_ptr<FileWriter>& out) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return status_from_errno(errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  out = std::make_unique<PosixFileWriter>(fd, Placement{target, Via::direct, true, {}});
  return {};
}

// An unnamed file in the target's folder where the file system has them, else a named one.
int open_temporary(Placement& place) {
  const std::string folder = folder_of(place.target);
  if (::access("/proc/self/fd", X_OK) == 0) {
    place.via = Via::unnamed;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
  place.via = Via::named;
  for (int i = 0; i < kNameTries; ++i) {
    place.temp = temp_name(place.target);
    const int fd = ::open(place.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's owner where this process may give it, then its mode.
int take_over(int fd, const struct stat* old) {
  if (old == nullptr) return ::fchmod(fd, default_mode()) == 0 ? 0 : errno;
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  return ::fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
}

FsStatus open_replacement(Placement place, const struct stat* old,
                          std::unique_ptr<FileWriter>& out) {
  const int fd = open_temporary(place);
  if (fd < 0) return status_from_errno(errno);
  if (const int error = take_over(fd, old); error != 0) {
    ::close(fd);
    if (!place.temp.empty()) ::unlink(place.temp.c_str());
    return status_from_errno(error);
  }
  out = std::make_unique<PosixFileWriter>(fd, std::move(place));
  return {};
}

}  // namespace

FsStatus open_posix_writer(const std::string& target_native, std::unique_ptr<FileWriter>& out) {
  std::string target = target_native;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return status_from_errno(errno);
    if (const int error = dangling_end(target); error != 0) return status_from_errno(error);
    return open_replacement(Placement{target, Via::named, false, {}}, nullptr, out);
  }
  if (FsStatus s = check_writable(target, st); !s.ok()) return s;
  if (!S_ISREG(st.st_mode)) return open_direct(target, out);
  if (const int error = resolved(target); error != 0) return status_from_errno(error);
  return open_replacement(Placement{target, Via::named, true, {}}, &st, out);
}

}  // namespace qvn
