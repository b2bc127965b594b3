#include "cli/tree_walk.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qvn::cli {

namespace {

using Name = std::filesystem::path::string_type;

// A folder still to walk; `type_error` set where the entry could not be told to be one or not.
struct Pending {
  std::filesystem::path path;
  FsStatus type_error;
};

struct Child {
  Name name;
  FsStatus type_error;
  bool operator>(const Child& other) const { return name > other.name; }
};

bool is_dots(const FolderEntry& entry) {
  return entry.native.size() <= 2 && entry.native.find_first_not_of('.') == Name::npos;
}

}  // namespace

void walk_tree(FileSystem& fs, const std::filesystem::path& root, TreeVisitor& visitor) {
  std::vector<Pending> to_visit{{root, {}}};  // a stack: a deep tree needs no recursion
  std::vector<Child> children;
  while (!to_visit.empty()) {
    const Pending folder = std::move(to_visit.back());
    to_visit.pop_back();
    if (!folder.type_error.ok()) {
      // It may be a folder whose tree would be missed: told as one that cannot be read.
      visitor.end_folder(
          folder.path, FsStatus{folder.type_error.code,
                                "cannot tell whether it is a folder: " + folder.type_error.reason});
      continue;
    }
    children.clear();
    visitor.begin_folder(folder.path);
    const FsStatus listing = fs.list_entries(folder.path, [&](const FolderEntry& entry) {
      visitor.entry(entry);
      if (is_dots(entry)) return;
      if (entry.type_error != nullptr) {
        children.push_back({Name(entry.native), *entry.type_error});
      } else if (entry.is_folder) {
        children.push_back({Name(entry.native), {}});
      }
    });
    visitor.end_folder(folder.path, listing);
    std::sort(children.begin(), children.end(), std::greater<>());
    for (Child& child : children) {
      to_visit.push_back({folder.path / child.name, std::move(child.type_error)});
    }
  }
}

}  // namespace qvn::cli
