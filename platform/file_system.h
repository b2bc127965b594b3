// The file system as the program sees it: a path is one native value (std::filesystem::path),
// its display and code page 932 texts are made here, names come as the file system holds them. No
// platform header may leak through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

// The program's error codes for file-system failures.
// The window program's fatal report shows these numbers, and users and their scripts know
// them, so each one stays as it is.
enum class FsCode : int {
  ok = 0,              // nothing failed
  out_of_memory = 7,   // the system could not give the memory asked for
  other = 27,          // any failure without a number of its own
  not_found = 63,      // the file or folder is not there
  disk_full = 67,      // no room left on the disk
  not_ready = 72,      // the drive or device is not ready
  access_denied = 75,  // no permission, or the path is not a file that can be used
};

struct [[nodiscard]] FsStatus {
  FsCode code = FsCode::ok;
  std::string reason;  // the platform's own words, for messages outside the window program
  bool ok() const { return code == FsCode::ok; }
};

// A name as the file system holds it (UTF-8 bytes on POSIX, UTF-16 on Windows).
using NativeName = std::basic_string_view<std::filesystem::path::value_type>;

struct FolderEntry;

// What a listing tells of an entry only when asked, since it may cost a look-up per entry (a
// stat on POSIX; Windows' listing holds it already). Valid during the visit only.
class EntryDetails {
 public:
  // The length in bytes of a regular file; none for anything else (a folder, a device, a
  // symbolic link, which is not followed) or where the look-up fails (the entry went away).
  virtual std::optional<std::uint64_t> file_size(const FolderEntry& entry) const = 0;

 protected:
  ~EntryDetails() = default;
};

// One entry of a folder as a listing or a walk through a tree sees it.
struct FolderEntry {
  NativeName native;
  bool is_folder = false;  // a folder itself; a symbolic link to one is not
  // Why is_folder could not be known, where the listing did not say and the look-up failed;
  // valid during the visit only.
  const FsStatus* type_error = nullptr;
  const EntryDetails* details = nullptr;  // none where the listing cannot tell more

  std::optional<std::uint64_t> file_size() const {
    return details != nullptr ? details->file_size(*this) : std::nullopt;
  }
};

// A file being written in full. A regular file (or a new one) is replaced only when commit()
// succeeds, and a writer dropped before that leaves it as it was and nothing else behind; a
// device or FIFO takes the bytes as they are written.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual FsStatus write(std::string_view bytes) = 0;
  virtual FsStatus commit() = 0;
};

// A folder of a walk as the file system reaches it: from the folder that holds it, by its name,
// not by its whole path, so that a tree may run deeper than the longest path the system opens.
// A file system that lists by path needs nothing of it.
class FolderPlace {
 public:
  FolderPlace() = default;
  virtual ~FolderPlace() = default;
  FolderPlace(const FolderPlace&) = delete;
  FolderPlace& operator=(const FolderPlace&) = delete;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual FsStatus current_directory(std::filesystem::path& out) = 0;
  virtual FsStatus change_directory(const std::filesystem::path& folder) = 0;
  // Resolves a path against the current directory, removing "." and "..".
  virtual FsStatus full_path(const std::filesystem::path& path, std::filesystem::path& out) = 0;
  // Hands every entry of the folder ("." and ".." too) to `visit`: its native name and whether
  // it is a folder.
  virtual FsStatus list_entries(const std::filesystem::path& folder,
                                const std::function<void(const FolderEntry& entry)>& visit) = 0;
  // The same entries for a caller that needs their names alone: is_folder may be false for a
  // folder, and nothing is looked up, where a file system's listing gives no types (some network
  // and FUSE file systems) or carries less without them (Windows).
  virtual FsStatus list_names(const std::filesystem::path& folder,
                              const std::function<void(const FolderEntry& entry)>& visit) {
    return list_entries(folder, visit);
  }
  // The place of a walk's first folder, and of the folder `name` in a place already listed.
  virtual std::shared_ptr<FolderPlace> root_place(const std::filesystem::path& /*folder*/) {
    return std::make_shared<FolderPlace>();
  }
  virtual std::shared_ptr<FolderPlace> sub_place(const std::shared_ptr<FolderPlace>& /*parent*/,
                                                 NativeName /*name*/) {
    return std::make_shared<FolderPlace>();
  }
  // Lists the folder at `place`, whose whole path is `folder`, as list_entries does.
  virtual FsStatus list_place(FolderPlace& /*place*/, const std::filesystem::path& folder,
                              const std::function<void(const FolderEntry& entry)>& visit) {
    return list_entries(folder, visit);
  }
  // How many threads may call list_entries at once, each for a folder of its own; 1 where only
  // one thread may.
  virtual std::size_t concurrent_listings() const { return 1; }
  // A native name in UTF-8, as the rules read it: the name itself where that is UTF-8, else
  // converted into `scratch`, which the result then views.
  virtual std::string_view name_utf8(NativeName native, std::string& scratch) = 0;
  // A UTF-8 name in code page 932, as the window program's engine reads it, into `cp932`, with
  // `starts[i]` the offset in `utf8` of the character that byte i belongs to and one more entry,
  // utf8.size(), for the end; a character that code page 932 cannot hold is one "?".
  virtual void name_cp932(std::string_view utf8, std::string& cp932,
                          std::vector<std::size_t>& starts) = 0;
  // At most `max_bytes` of a regular file; anything else there (a folder, a device, a FIFO) is
  // refused with access_denied, without waiting on it.
  virtual FsStatus read_file(const std::filesystem::path& file, std::size_t max_bytes,
                             std::string& bytes) = 0;
  // Fails with access_denied for a target that exists and may not be written.
  virtual FsStatus open_writer(const std::filesystem::path& target,
                               std::unique_ptr<FileWriter>& out) = 0;

  // The path as the user reads it, in UTF-8.
  virtual std::string display_text(const std::filesystem::path& path) = 0;
  // The path as the engine and the program's files spell it; a character that code page 932
  // cannot hold becomes "?".
  virtual std::string cp932_text(const std::filesystem::path& path) = 0;
  // A path that the program stored as code page 932 text.
  virtual std::filesystem::path from_cp932(std::string_view text) = 0;

  // The folder that holds `file`, ending in the separator.
  virtual std::filesystem::path folder_of(const std::filesystem::path& file) {
    return file.parent_path() / "";
  }
  // The entry `name` (ASCII) of `folder`.
  virtual std::filesystem::path entry_of(const std::filesystem::path& folder,
                                         std::string_view name) {
    return folder / name;
  }
};

}  // namespace qvn
