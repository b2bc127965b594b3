#include "platform/posix/posix_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace qvn {
namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

class PosixFileWriter final : public FileWriter {
 public:
  PosixFileWriter(int fd, std::string temp, std::string target)
      : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {}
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
    if (::fsync(fd_) != 0 && errno != EINVAL) return status_from_errno(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
    temp_.clear();
    return {};
  }

 private:
  FsStatus fail(int error) {
    discard();
    return status_from_errno(error);
  }
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

  int fd_;
  std::string temp_;
  std::string target_;
};

// Writes go through a link to the file it names, so the link stays a link.
std::string followed(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char* real = ::realpath(target.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string out(real);
  std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
  return out;
}

mode_t default_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A file without any write permission counts as read-only even for root, as it does elsewhere.
FsStatus writable_mode(const std::string& target, mode_t& mode) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return status_from_errno(errno);
    mode = default_mode();
    return {};
  }
  if (S_ISDIR(st.st_mode)) return status_from_errno(EISDIR);
  if ((st.st_mode & kAnyWrite) == 0 || ::access(target.c_str(), W_OK) != 0) {
    return FsStatus{FsCode::access_denied, "the file is read-only"};
  }
  mode = st.st_mode & 07777;
  return {};
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FsStatus open_posix_writer(const std::string& target_native, std::unique_ptr<FileWriter>& out) {
  const std::string target = followed(target_native);
  mode_t mode = 0;
  if (FsStatus s = writable_mode(target, mode); !s.ok()) return s;
  std::string temp = folder_of(target) + "/.qvn-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return status_from_errno(errno);
  temp.assign(name.data());
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return status_from_errno(error);
  }
  out = std::make_unique<PosixFileWriter>(fd, std::move(temp), target);
  return {};
}

}  // namespace qvn
