#include "cli/tree_walk.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qvn::cli {

void walk_tree(FileSystem& fs, const std::filesystem::path& root, TreeVisitor& visitor) {
  using Name = std::filesystem::path::string_type;
  std::vector<std::filesystem::path> to_visit{root};  // a stack: a deep tree needs no recursion
  std::vector<Name> children;
  while (!to_visit.empty()) {
    const std::filesystem::path folder = std::move(to_visit.back());
    to_visit.pop_back();
    children.clear();
    const FsStatus listing = fs.list_entries(folder, [&](const FolderEntry& entry) {
      visitor.entry(entry);
      const bool dots =
          entry.native.size() <= 2 && entry.native.find_first_not_of('.') == Name::npos;
      if (entry.is_folder && !dots) children.emplace_back(entry.native);
    });
    visitor.end_folder(folder, listing);
    std::sort(children.begin(), children.end(), std::greater<>());
    for (const Name& child : children) to_visit.push_back(folder / child);
  }
}

}  // namespace qvn::cli
