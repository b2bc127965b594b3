#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

std::string normalize_path(std::string_view absolute) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < absolute.size()) {
    const std::size_t slash = std::min(absolute.find('/', i), absolute.size());
    const std::string_view part = absolute.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (const std::string_view part : parts) out.append("/").append(part);
  return out.empty() ? "/" : out;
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
  if (path.is_absolute()) {
    out = normalize_path(path.native());
    return {};
  }
  std::filesystem::path cwd;
  if (FsStatus s = current_directory(cwd); !s.ok()) return s;
  out = normalize_path(cwd.native() + "/" + path.native());
  return {};
}

std::string PosixFileSystem::cp932_text(const std::filesystem::path& path) {
  return names_.to_cp932(path.native());
}

std::filesystem::path PosixFileSystem::from_cp932(std::string_view text) {
  return names_.to_native(text);
}

namespace {

// The bytes of one read of a folder: about 2,000 names of a render's length.
constexpr std::size_t kListingBytes = std::size_t{64} * 1024;

// Hands every entry to `visit(entry, name, is_ascii, folder_fd)` straight from getdents64
// (readdir would copy each entry once more).
template <class Visit>
FsStatus read_names(const std::filesystem::path& folder, Visit&& visit) {
  const FdGuard guard{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (guard.fd < 0) return status_from_errno(errno);
  const std::unique_ptr<char[]> buffer =  // NOLINT(*-avoid-c-arrays): raw bytes for the kernel
      std::make_unique_for_overwrite<char[]>(kListingBytes);  // NOLINT(*-avoid-c-arrays)
  for (;;) {
    const ssize_t got = ::getdents64(guard.fd, buffer.get(), kListingBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return status_from_errno(errno);
    if (got == 0) return {};
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      const std::string_view name(entry->d_name);
      visit(*entry, name, is_ascii(name), guard.fd);
      at += entry->d_reclen;
    }
  }
}

// The entry's own type, not its link target's; lstat only where the folder does not say.
bool is_folder(const dirent64& entry, int folder_fd) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat st {};
  return ::fstatat(folder_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FsStatus PosixFileSystem::list_folder(const std::filesystem::path& folder,
                                      const std::function<void(std::string_view name)>& visit) {
  std::string converted;
  return read_names(folder, [&](const dirent64&, std::string_view name, bool ascii, int) {
    if (ascii) {
      visit(name);
    } else {
      converted = names_.to_cp932(name);
      visit(converted);
    }
  });
}

FsStatus PosixFileSystem::list_entries(const std::filesystem::path& folder,
                                       const std::function<void(const FolderEntry& entry)>& visit) {
  std::string converted;
  return read_names(folder,
                    [&](const dirent64& entry, std::string_view native, bool ascii, int folder_fd) {
                      if (!ascii) converted = names_.to_cp932(native);
                      visit(FolderEntry{ascii ? native : std::string_view(converted), native,
                                        is_folder(entry, folder_fd)});
                    });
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
