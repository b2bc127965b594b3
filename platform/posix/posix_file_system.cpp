#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/posix/batch_lengths.h"
#include "platform/posix/hash_ranges.h"
#include "platform/posix/posix_file_writer.h"

namespace qvn {
namespace {

FsCode code_for(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FsCode::not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
      return FsCode::access_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FsCode::disk_full;
    case ENOMEM:
      return FsCode::out_of_memory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return FsCode::not_ready;
    default:
      return FsCode::other;
  }
}

// Closes a descriptor on every road out, a visitor's exception included.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FsStatus status_from_errno(int error) {
  return FsStatus{code_for(error), std::strerror(error)};
}

namespace {

// More links than this on the road to one path is a loop, as the kernel counts (MAXSYMLINKS).
constexpr int kMostLinks = 40;

// The parts of `path` between separators, last first, so that the back is the next to take.
void push_parts(std::string_view path, std::vector<std::string>& to_take) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > begin) to_take.emplace_back(path.substr(begin, end - begin));
    end = slash == std::string_view::npos ? 0 : slash;
  }
}

void drop_last_part(std::string& path) {
  path.resize(path.rfind('/'));
}

FsStatus link_target(const std::string& link, std::string& target) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n < 0) return status_from_errno(errno);
  if (static_cast<std::size_t>(n) == buffer.size()) return status_from_errno(ENAMETOOLONG);
  target.assign(buffer.data(), static_cast<std::size_t>(n));
  return {};
}

}  // namespace

FsStatus resolve_path(std::string_view absolute, std::string& out) {
  std::vector<std::string> to_take;
  push_parts(absolute, to_take);
  std::string reached;  // "" for the root, else "/a/b"
  int links = 0;
  while (!to_take.empty()) {
    const std::string part = std::move(to_take.back());
    to_take.pop_back();
    if (part == ".") continue;
    if (part != "..") {
      reached.append("/").append(part);
      continue;
    }
    if (reached.empty()) continue;  // the root is its own parent
    struct stat st {};
    if (::lstat(reached.c_str(), &st) != 0) return status_from_errno(errno);
    if (S_ISDIR(st.st_mode)) {
      drop_last_part(reached);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) return status_from_errno(ENOTDIR);
    // ".." after a link leaves the folder the link leads to, wherever that is.
    std::string target;
    if (++links > kMostLinks) return status_from_errno(ELOOP);
    if (FsStatus s = link_target(reached, target); !s.ok()) return s;
    drop_last_part(reached);
    if (target.starts_with('/')) reached.clear();
    to_take.emplace_back("..");
    push_parts(target, to_take);
  }
  out = reached.empty() ? "/" : reached;
  return {};
}

FsStatus PosixFileSystem::current_directory(std::filesystem::path& out) {
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return status_from_errno(errno);
  out = cwd;
  std::free(cwd);  // NOLINT(cppcoreguidelines-no-malloc): getcwd allocates with malloc
  return {};
}

FsStatus PosixFileSystem::change_directory(const std::filesystem::path& folder) {
  if (::chdir(folder.c_str()) != 0) return status_from_errno(errno);
  return {};
}

FsStatus PosixFileSystem::full_path(const std::filesystem::path& path, std::filesystem::path& out) {
  if (path.empty()) return FsStatus{FsCode::not_found, "empty path"};
  std::string full;
  FsStatus s;
  if (path.is_absolute()) {
    s = resolve_path(path.native(), full);
  } else {
    std::filesystem::path cwd;
    s = current_directory(cwd);
    if (s.ok()) s = resolve_path(cwd.native() + "/" + path.native(), full);
  }
  if (s.ok()) out = std::move(full);
  return s;
}

std::string PosixFileSystem::cp932_text(const std::filesystem::path& path) {
  return names_.to_cp932(path.native());
}

std::filesystem::path PosixFileSystem::from_cp932(std::string_view text) {
  return names_.to_native(text);
}

namespace {

// The bytes of one read of a folder: about 2,000 names of a render's length; sixteen times as
// many where each entry's length is looked up, so that the lookups go to threads in large pieces.
constexpr std::size_t kListingBytes = std::size_t{64} * 1024;
constexpr std::size_t kListingBytesWithLengths = kListingBytes * 16;

// Hands every record to `take`, straight from getdents64 (readdir would copy each entry once
// more); in larger reads once `lengths` has been asked for any.
FsStatus read_all(int fd, const TakeRecords& take, const BatchLengths* lengths) {
  std::size_t size = kListingBytes;
  std::unique_ptr<char[]> buffer =  // NOLINT(*-avoid-c-arrays): raw bytes for the kernel
      std::make_unique_for_overwrite<char[]>(size);  // NOLINT(*-avoid-c-arrays)
  for (;;) {
    if (lengths != nullptr && lengths->asked() && size < kListingBytesWithLengths) {
      size = kListingBytesWithLengths;
      buffer = std::make_unique_for_overwrite<char[]>(size);  // NOLINT(*-avoid-c-arrays)
    }
    const ssize_t got = ::getdents64(fd, buffer.get(), size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return status_from_errno(errno);
    if (got == 0) return {};
    take(buffer.get(), static_cast<std::size_t>(got));
  }
}

// Every record of the folder open as `fd`, read by several threads where that pays, by this
// one otherwise; `take` is called on this thread only.
FsStatus read_records(int fd, const ReaderPlan& plan, const TakeRecords& take,
                      const BatchLengths* lengths = nullptr) {
  std::vector<std::uint64_t> starts;
  if (FsStatus s = hash_range_starts(fd, plan, starts); !s.ok()) return s;
  if (!starts.empty()) {
    if (const std::optional<FsStatus> read = read_hash_ranges(fd, starts, take)) return *read;
  }
  return read_all(fd, take, lengths);
}

// The entry's own type, not its link target's; lstat only where the folder does not say, or
// where asked to. False, with `error` set, when that look-up fails.
bool is_folder(const dirent64& entry, EntryTypes types, int folder_fd, FsStatus& error) {
  if (types == EntryTypes::from_listing && entry.d_type != DT_UNKNOWN)
    return entry.d_type == DT_DIR;
  struct stat st {};
  if (::fstatat(folder_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    error = status_from_errno(errno);
    return false;
  }
  return S_ISDIR(st.st_mode);
}

// An entry's length, looked up only when asked: the plain listing reads names alone.
class PosixEntryDetails final : public EntryDetails {
 public:
  PosixEntryDetails(BatchLengths& lengths, ssize_t offset) : lengths_(lengths), offset_(offset) {}
  std::optional<std::uint64_t> file_size(const FolderEntry& /*entry*/) const override {
    return lengths_.length_at(offset_);
  }

 private:
  BatchLengths& lengths_;
  ssize_t offset_;
};

}  // namespace

FsStatus PosixFileSystem::list_entries(const std::filesystem::path& folder,
                                       const std::function<void(const FolderEntry& entry)>& visit) {
  const FdGuard guard{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (guard.fd < 0) return status_from_errno(errno);
  return list_open(guard.fd, visit);
}

FsStatus PosixFileSystem::list_place(FolderPlace& place, const std::filesystem::path& /*folder*/,
                                     const std::function<void(const FolderEntry& entry)>& visit) {
  FolderPlaces::Lease lease;
  if (FsStatus s = places_.open(place, lease); !s.ok()) return s;
  return list_open(lease.fd(), visit);
}

FsStatus PosixFileSystem::list_open(int fd,
                                    const std::function<void(const FolderEntry& entry)>& visit) {
  FsStatus type_error;
  BatchLengths lengths(fd);
  const TakeRecords take = [&](const char* records, std::size_t bytes) {
    lengths.start(records, static_cast<ssize_t>(bytes));
    for (std::size_t at = 0; at < bytes;) {
      const auto* entry = reinterpret_cast<const dirent64*>(records + at);
      type_error.code = FsCode::ok;
      const bool is_dir = is_folder(*entry, types_, fd, type_error);
      const PosixEntryDetails details(lengths, static_cast<ssize_t>(at));
      visit(FolderEntry{entry->d_name, is_dir, type_error.ok() ? nullptr : &type_error, &details});
      at += entry->d_reclen;
    }
  };
  if (FsStatus s = read_records(fd, readers_, take, &lengths); !s.ok()) return s;
  return lengths.failure();
}

FsStatus PosixFileSystem::list_names(const std::filesystem::path& folder,
                                     const std::function<void(const FolderEntry& entry)>& visit) {
  const FdGuard guard{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (guard.fd < 0) return status_from_errno(errno);
  const TakeRecords take = [&](const char* records, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes;) {
      const auto* entry = reinterpret_cast<const dirent64*>(records + at);
      visit(FolderEntry{entry->d_name});
      at += entry->d_reclen;
    }
  };
  return read_records(guard.fd, readers_, take);
}

FsStatus PosixFileSystem::read_file(const std::filesystem::path& file, std::size_t max_bytes,
                                    std::string& bytes) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer that may never come.
  const FdGuard guard{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (guard.fd < 0) return status_from_errno(errno);
  struct stat st {};
  if (::fstat(guard.fd, &st) != 0) return status_from_errno(errno);
  if (!S_ISREG(st.st_mode)) return FsStatus{FsCode::access_denied, "not a regular file"};
  bytes.clear();
  std::array<char, 4096> buf{};
  while (bytes.size() < max_bytes) {
    const ssize_t n = ::read(guard.fd, buf.data(), std::min(buf.size(), max_bytes - bytes.size()));
    if (n == 0) break;
    if (n < 0 && errno != EINTR) return status_from_errno(errno);
    if (n > 0) bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
  return {};
}

FsStatus PosixFileSystem::open_writer(const std::filesystem::path& target,
                                      std::unique_ptr<FileWriter>& out) {
  return open_posix_writer(target.native(), out);
}

}  // namespace qvn
