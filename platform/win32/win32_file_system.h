// The file system on Windows: wide paths and calls, code page 932 names for the engine,
// "\" as the separator, and long paths in the \\?\ form where they need it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace qvn {

class Win32FileSystem final : public FileSystem {
 public:
  // Lets list_entries serve the window system (`idle`, every ten milliseconds or so) while the
  // system reads the folder; without it the listing runs on the calling thread alone.
  void set_idle(std::function<void()> idle) { idle_ = std::move(idle); }

  FsStatus current_directory(std::filesystem::path& out) override;
  FsStatus change_directory(const std::filesystem::path& folder) override;
  FsStatus full_path(const std::filesystem::path& path, std::filesystem::path& out) override;
  FsStatus list_entries(const std::filesystem::path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override;
  FsStatus list_names(const std::filesystem::path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override;
  std::string_view name_utf8(NativeName native, std::string& scratch) override;
  void name_cp932(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override;
  FsStatus read_file(const std::filesystem::path& file, std::size_t max_bytes,
                     std::string& bytes) override;
  FsStatus open_writer(const std::filesystem::path& target,
                       std::unique_ptr<FileWriter>& out) override;
  std::string display_text(const std::filesystem::path& path) override;
  std::string cp932_text(const std::filesystem::path& path) override;
  std::filesystem::path from_cp932(std::string_view text) override;

 private:
  std::function<void()> idle_;
};

// The status for a Windows error code (GetLastError).
FsStatus status_from_win32(unsigned long error);

// A path in the form the wide calls take whatever its length: a long one is made full and given
// the \\?\ prefix.
std::wstring long_path(const std::wstring& path);
// Any path made full and given the \\?\ prefix, which takes every name as it stands.
std::wstring verbatim_path(const std::wstring& path);

}  // namespace qvn
