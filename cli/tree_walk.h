// Walking a tree of folders through the file-system seam; depends on platform/file_system.h only.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/file_system.h"

namespace qvn::cli {

// A folder's own part of a visit, which may run on a thread that reads ahead of the walk: its
// entries, then the end of its listing.
class FolderWork {
 public:
  virtual ~FolderWork() = default;
  virtual void entry(const FolderEntry& entry) = 0;
  virtual void end(const FsStatus& listing) = 0;
};

class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // Work that takes a folder's entries in place of entry() and end_folder(), on any thread; the
  // walk hands it back in its turn to end_work(). None (the default): every entry comes here.
  virtual std::unique_ptr<FolderWork> work_for() { return nullptr; }
  virtual void end_work(const std::filesystem::path& /*folder*/, FolderWork& /*work*/) {}
  // Before the folder's first entry.
  virtual void begin_folder(const std::filesystem::path& /*folder*/) {}
  virtual void entry(const FolderEntry& entry) = 0;
  // After the folder's last entry; `listing` says whether the whole folder could be read.
  virtual void end_folder(const std::filesystem::path& folder, const FsStatus& listing) = 0;
};

// Lists `root` and every folder under it, each once and whole before the next: parents before
// their children, siblings in the order of their native names. Where the file system lists on
// several threads at once, threads read the folders ahead of the walk (and do the visitor's work
// for them); every other call on the visitor comes on the calling thread, in that order. Links to
// folders are not followed, and a folder that cannot be read is ended with its status and the walk
// goes on; so is an entry whose type could not be read (it may be a folder), in its place among the
// folders.
void walk_tree(FileSystem& fs, const std::filesystem::path& root, TreeVisitor& visitor);

}  // namespace qvn::cli
