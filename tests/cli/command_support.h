// Running the built qvn-check on folders made by a test.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace qvn::test {

inline CommandResult qvn_check(const std::vector<std::string>& args, const std::string& cwd = ".") {
  return run_command(QVN_CHECK_PATH, args, cwd);
}

inline CommandResult qvn_check_reading(const std::vector<std::string>& args,
                                       const std::string& input) {
  return run_command_with_input(QVN_CHECK_PATH, args, input);
}

// Empty files of these names; a name with "/" in it is made in its folder, made as needed.
void fill(const TempFolder& folder, const std::vector<std::string>& names);

// A run of the built qvn-check over a folder made of `names`, and what it must give.
struct FolderCase {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> options;
  std::string out;
  int status;
};

using MakeFolder = void (*)(const TempFolder& folder, const std::vector<std::string>& names);

// Runs each case over a folder of its own, made by `make`, the folder last among the arguments.
void check_folder_cases(const std::vector<FolderCase>& cases, MakeFolder make = fill);

// A run of the built qvn-check inside a folder that a test made, and what it must give.
struct ArgumentCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

using MakeRoot = void (*)(const TempFolder& root);

// Runs each case inside one folder made by `make`, so that paths show as given.
void check_argument_cases(const std::vector<ArgumentCase>& cases, MakeRoot make);

// qvn-check as the user "nobody" where the test runs as root, whom no permission stops;
// as the test's own user otherwise.
CommandResult qvn_check_unprivileged(const std::vector<std::string>& args);

}  // namespace qvn::test
