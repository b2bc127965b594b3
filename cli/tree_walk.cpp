#include "cli/tree_walk.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qvn::cli {
namespace {

struct Child {
  std::string name;
  std::string native;
};

bool is_dot_or_dot_dot(std::string_view native) {
  return native == "." || native == "..";
}

}  // namespace

void walk_tree(FileSystem& fs, const Path& root, TreeVisitor& visitor) {
  std::vector<Path> to_visit{root};  // a stack, so a deep tree needs no deep recursion
  std::vector<Child> children;
  while (!to_visit.empty()) {
    const Path folder = std::move(to_visit.back());
    to_visit.pop_back();
    children.clear();
    visitor.begin_folder(folder);
    const FsStatus listing = fs.list_entries(folder, [&](const FolderEntry& entry) {
      visitor.entry(entry);
      if (entry.is_folder && !is_dot_or_dot_dot(entry.native)) {
        children.push_back(Child{std::string(entry.name), std::string(entry.native)});
      }
    });
    visitor.end_folder(folder, listing);
    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.native > b.native; });
    for (const Child& child : children) {
      to_visit.push_back(
          child_path(folder, FolderEntry{child.name, child.native, true}, fs.separator()));
    }
  }
}

}  // namespace qvn::cli
