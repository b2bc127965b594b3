#include "cli/tree_walk.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "cli/read_ahead.h"

namespace qvn::cli {
namespace {

using Folders = std::vector<std::shared_ptr<WalkFolder>>;

// Lists the folder as the walk reaches it, handing each entry on as it comes.
void read_here(FileSystem& fs, WalkFolder& folder, TreeVisitor& visitor) {
  std::vector<KeptEntry> subs;  // the entries that may be folders, for sub_folders
  const FsStatus listing = fs.list_place(*folder.place, folder.path, [&](const FolderEntry& entry) {
    visitor.entry(entry);
    if (entry.is_folder || entry.type_error != nullptr) {
      subs.push_back(KeptEntry::of(entry));
    }
  });
  folder.listing = listing;
  folder.children = sub_folders(fs, folder, subs);
}

// Hands on what a thread read ahead: its work, or the entries as the listing gave them.
void replay(const WalkFolder& folder, TreeVisitor& visitor) {
  if (folder.error) std::rethrow_exception(folder.error);
  if (folder.work) {
    visitor.end_work(folder.path, *folder.work);
    return;
  }
  for (const KeptEntry& entry : folder.entries) visitor.entry(entry.view());
  visitor.end_folder(folder.path, folder.listing);
}

}  // namespace

void walk_tree(FileSystem& fs, const std::filesystem::path& root, TreeVisitor& visitor) {
  const std::size_t threads = fs.concurrent_listings();
  ReadAhead ahead(fs, visitor, threads > 1 ? threads : 0);
  Folders to_visit{std::make_shared<WalkFolder>()};  // a stack: a deep tree needs no recursion
  to_visit.back()->path = root;
  to_visit.back()->place = fs.root_place(root);
  while (!to_visit.empty()) {
    const std::shared_ptr<WalkFolder> folder = std::move(to_visit.back());
    to_visit.pop_back();
    if (!folder->type_error.ok()) {
      // It may be a folder whose tree would be missed: told as one that cannot be read.
      visitor.end_folder(folder->path,
                         FsStatus{folder->type_error.code, "cannot tell whether it is a folder: " +
                                                               folder->type_error.reason});
      continue;
    }
    visitor.begin_folder(folder->path);
    if (ahead.wait_for(*folder)) {
      read_here(fs, *folder, visitor);
      visitor.end_folder(folder->path, folder->listing);
      ahead.offer(folder->children);
    } else {
      replay(*folder, visitor);
      ahead.taken();
    }
    // Moved out, so that a folder walked holds nothing: the tree is never all in memory at once.
    std::move(folder->children.rbegin(), folder->children.rend(), std::back_inserter(to_visit));
    folder->children.clear();
    folder->entries.clear();
    folder->work = nullptr;
    folder->place = nullptr;  // its descriptor is closed once no sub-folder needs it
  }
}

}  // namespace qvn::cli
