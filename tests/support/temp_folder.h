// Folders and small file systems for tests that work on real files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qvn::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Creates an empty file (or one holding `bytes`) and returns its path.
  std::string touch(std::string_view name, std::string_view bytes = {}) const;

 private:
  std::filesystem::path path_;
};

// A tmpfs mounted over a folder of its own, for disk-full and read-only cases. Needs root;
// `mounted()` is false (with the reason in `why()`) where it cannot be had.
class SmallDisk {
 public:
  explicit SmallDisk(std::string_view options);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  std::string str() const { return folder_.str(); }
  // Makes the mounted file system read-only from now on.
  bool remount_read_only() const;

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

std::string read_bytes(const std::filesystem::path& file);
// Names in the folder other than "." and "..", sorted.
std::string listing(const std::filesystem::path& folder);

// Runs `body` in a child process that has dropped root to the "nobody" user, and returns its exit
// status; -1 when the process is not root (the caller then runs the case as it is).
int run_as_nobody(const std::function<int()>& body);

}  // namespace qvn::test
