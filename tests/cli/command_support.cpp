/*
 * Makes temporary folders, runs the built qvn-check on them and compares its output and exit
 * status with each case. Its error text is not compared but is shown when a case fails. Folder
 * cases get a fresh folder each, while argument cases share one as their working directory.
 */
#include "tests/cli/command_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/reachable_copies.h"

namespace qvn::test {

void fill(const TempFolder& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // For a name without "/" the parent is the folder itself, which exists, so nothing is made.
    std::filesystem::create_directories((folder.path() / name).parent_path());
    folder.touch(name);
  }
}

void check_folder_cases(const std::vector<FolderCase>& cases, MakeFolder make) {
  for (const FolderCase& c : cases) {
    const TempFolder folder;
    make(folder, c.names);
    std::vector<std::string> args = c.options;
    args.push_back(folder.str());
    const CommandResult r = qvn_check(args);
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
  }
}

void check_argument_cases(const std::vector<ArgumentCase>& cases, MakeRoot make) {
  const TempFolder root;
  make(root);
  for (const ArgumentCase& c : cases) {
    const CommandResult r = qvn_check(c.args, root.str());
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    EXPECT_EQ(r.out, c.out) << what << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
  }
}

CommandResult qvn_check_unprivileged(const std::vector<std::string>& args) {
  if (::geteuid() != 0) return qvn_check(args);
  const TempFolder results;
  // The user nobody has to create the two result files in this folder, which root made.
  std::filesystem::permissions(results.path(), std::filesystem::perms::all);
  const std::string out = (results.path() / "out").string();
  const std::string err = (results.path() / "err").string();
  const ReachableCopies program({QVN_CHECK_PATH});
  CommandResult r;
  // The callback hands back just a status, so both texts travel through files that are read once
  // it has ended.
  r.status = run_as_nobody([&] {
    const CommandResult seen = run_command(program.of(QVN_CHECK_PATH), args);
    for (const auto& [file, text] : {std::pair{out, seen.out}, std::pair{err, seen.err}}) {
      std::FILE* f = std::fopen(file.c_str(), "wb");
      // A result file that cannot be opened shows up as status 97.
      if (f == nullptr) return 97;
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return seen.status;
  });
  r.out = read_bytes(out);
  r.err = read_bytes(err);
  return r;
}

}  // namespace qvn::test
