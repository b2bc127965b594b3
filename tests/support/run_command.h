// Running a built program as a user would, with its output captured.
#pragma once

#include <string>
#include <vector>

namespace qvn::test {

struct CommandResult {
  int status = -1;  // the exit status
  std::string out;
  std::string err;
};

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder = ".");
// The same with `input` written to the program's standard input, a pipe.
CommandResult run_command_with_input(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& input);

}  // namespace qvn::test
