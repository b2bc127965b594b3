// The folders given that went, deleted or renamed away, and where each would come back: the
// folder it was in and its name there. Depends only on the standard library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>

namespace qvn::cli {

class FolderReturns {
 public:
  // Where `root` comes back, from its full path found while it is there to find.
  void note(const std::filesystem::path& root, std::filesystem::path full);
  // `root` went: the folder it comes back into, none where it was not noted or went already.
  std::optional<std::filesystem::path> went(const std::filesystem::path& root);
  void back(const std::filesystem::path& root);
  bool gone(const std::filesystem::path& root) const;
  // The folder gone that a folder `name` made in `folder` brings back, if any.
  std::optional<std::filesystem::path> brought_back(const std::filesystem::path& folder,
                                                    const std::filesystem::path& name) const;
  // How many folders gone come back into `parent`.
  std::size_t awaited_in(const std::filesystem::path& parent) const;
  const std::filesystem::path& parent_of(const std::filesystem::path& root) const {
    return returns_.at(root).parent;
  }

 private:
  struct Return {
    std::filesystem::path parent;
    std::filesystem::path name;
    bool gone = false;
  };
  std::map<std::filesystem::path, Return> returns_;  // by the folder as given
};

}  // namespace qvn::cli
