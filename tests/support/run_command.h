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

// The program with standard output and standard error on one pseudo-terminal (raw: bytes pass
// as written), as a person at a terminal sees them, in `out`; `environment` adds NAME=VALUE
// settings. A program still running after `deadline_seconds` is killed (status 128 + 9).
CommandResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& environment,
                              int deadline_seconds = 60);

}  // namespace qvn::test
