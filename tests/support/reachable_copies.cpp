/*
 * Opens a temporary folder to all users and copies each given file into it; of() works out a
 * copy's path again from the file name alone.
 */
#include "tests/support/reachable_copies.h"

namespace qvn::test {

namespace fs = std::filesystem;

ReachableCopies::ReachableCopies(const std::vector<fs::path>& files) {
  const fs::perms open_to_all = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
  // mkdtemp creates the folder with mode 0700, which would keep other users out.
  fs::permissions(folder_.path(), open_to_all);
  for (const fs::path& file : files) {
    const fs::path copy = of(file);
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, open_to_all);
  }
}

std::string ReachableCopies::of(const fs::path& file) const {
  // Files of the same name share one copy, the last one given.
  return (folder_.path() / file.filename()).string();
}

}  // namespace qvn::test
