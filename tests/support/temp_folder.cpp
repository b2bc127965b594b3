/*
 * Gives tests real folders, a small mounted disk and a child process without root, and cleans up
 * through destructors. SmallDisk mounts over a TempFolder it owns, so the unmount has to come
 * before the folder's removal.
 */
#include "tests/support/temp_folder.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qvn::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvn-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken the owner's rights off the folder, which would block the removal. Errors
  // are swallowed because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::touch(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / std::string(name);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot create " + file.string());
  return file.string();
}

SmallDisk::SmallDisk(std::string_view options) {
  const std::string opts(options);
  if (::mount("tmpfs", folder_.str().c_str(), "tmpfs", 0, opts.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
    // Returns instead of throwing, so a test can ask mounted() and skip its case.
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // The body runs before folder_ is destroyed, so TempFolder then removes the plain folder
  // underneath. MNT_DETACH works even while files are still open.
  if (mounted_) ::umount2(folder_.str().c_str(), MNT_DETACH);
}

bool SmallDisk::remount_read_only() const {
  return ::mount("tmpfs", folder_.str().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  // A file that cannot be opened gives "", just as an empty one does.
  return buf.str();
}

std::string listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorted, files b and a give "a\nb\n", and an empty folder gives
  // "".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

int run_as_nobody(const std::function<int()>& body) {
  if (::geteuid() != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first: after setuid the process may no longer change it. Status 99 means the
    // drop failed and 98 below that the child did not exit normally, so `body` should return
    // neither.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace qvn::test
