// The file system as the program sees it: names and paths as code page 932 text, with each path's
// native form kept for the calls themselves. No platform header may leak through here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qvn {

// The program's error codes for file-system failures.
enum class FsCode : int {
  ok = 0,
  out_of_memory = 7,
  other = 27,
  not_found = 63,
  disk_full = 67,
  not_ready = 72,
  access_denied = 75,
};

struct FsStatus {
  FsCode code = FsCode::ok;
  std::string reason;  // the platform's own words, for messages outside the window program
  bool ok() const { return code == FsCode::ok; }
};

struct Path {
  std::string native;  // what the platform's calls take, as UTF-8 (of the wide path on Windows)
  std::string cp932;   // what the program shows and stores
};

// One entry of a folder as a walk through a tree sees it.
struct FolderEntry {
  std::string_view name;    // cp932, as list_folder hands it out
  std::string_view native;  // as the file system holds it (UTF-8 of the wide name on Windows)
  bool is_folder = false;   // a folder itself; a symbolic link to one is not
};

// `folder`'s entry as a path of its own.
inline Path child_path(const Path& folder, const FolderEntry& entry, char separator) {
  Path child = folder;
  if (child.native.empty() || child.native.back() != separator) child.native.push_back(separator);
  if (child.cp932.empty() || child.cp932.back() != separator) child.cp932.push_back(separator);
  child.native.append(entry.native);
  child.cp932.append(entry.name);
  return child;
}

// A file being written in full. A regular file (or a new one) is replaced only when commit()
// succeeds, and a writer dropped before that leaves it as it was and nothing else behind; a
// device or FIFO takes the bytes as they are written.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual FsStatus write(std::string_view bytes) = 0;
  virtual FsStatus commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The byte that separates folders in the cp932 form of a path ("\" on Windows).
  virtual char separator() const = 0;
  virtual FsStatus current_directory(Path& out) = 0;
  virtual FsStatus change_directory(const Path& folder) = 0;
  // Resolves a native path against the current directory, removing "." and "..".
  virtual FsStatus full_path(std::string_view native, Path& out) = 0;
  // A path that the program stored as text, turned back into the native form.
  virtual Path from_cp932(std::string_view text) = 0;
  // Hands every entry of the folder ("." and ".." too) to `visit`, as a cp932 name.
  virtual FsStatus list_folder(const Path& folder,
                               const std::function<void(std::string_view name)>& visit) = 0;
  // As list_folder, with each entry's native name and whether it is a folder.
  virtual FsStatus list_entries(const Path& folder,
                                const std::function<void(const FolderEntry& entry)>& visit) = 0;
  virtual FsStatus read_file(const Path& file, std::string& bytes) = 0;
  // Fails with access_denied for a target that exists and may not be written.
  virtual FsStatus open_writer(const Path& target, std::unique_ptr<FileWriter>& out) = 0;
};

// `base` followed by an ASCII piece, in both forms.
inline Path append_ascii(Path base, std::string_view piece) {
  base.native.append(piece);
  base.cp932.append(piece);
  return base;
}

}  // namespace qvn
