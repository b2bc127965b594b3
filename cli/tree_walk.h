// Walking a tree of folders through the file-system seam; depends on platform/file_system.h only.
#pragma once

#include "platform/file_system.h"

namespace qvn::cli {

class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  virtual void begin_folder(const Path& folder) = 0;
  virtual void entry(const FolderEntry& entry) = 0;
  // `listing` says whether the whole folder could be read.
  virtual void end_folder(const Path& folder, const FsStatus& listing) = 0;
};

// Lists `root` and every folder under it, each once and whole before the next: parents before
// their children, siblings in the byte order of their names. Links to folders are not followed,
// and a folder that cannot be read is ended with its status and the walk goes on.
void walk_tree(FileSystem& fs, const Path& root, TreeVisitor& visitor);

}  // namespace qvn::cli
