// Starting a program with the fault library preloaded, for the sweeps: its environment, and the
// child's side of the fork.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qvn::test {

// Under ASan, whose runtime must come first of the libraries a program loads, nothing else may
// be preloaded (and the fault library's allocator would replace ASan's).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAsan = true;
#else
inline constexpr bool kUnderAsan = false;
#endif

// This process's environment without any QVN_FAULT_, QVN_JOURNAL or LD_PRELOAD setting, the
// library preloaded, and `settings` (NAME=VALUE) added.
inline std::vector<std::string> preloaded_environment(const char* library,
                                                      const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "QVN_FAULT_", 10) != 0 && std::strncmp(*e, "QVN_JOURNAL", 11) != 0 &&
        std::strncmp(*e, "LD_PRELOAD=", 11) != 0) {
      env.emplace_back(*e);
    }
  }
  env.emplace_back(std::string("LD_PRELOAD=") + library);
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// In the forked child: standard output and error into the files, `prepare` (false ends the child
// with 121), then the program; never returns.
[[noreturn]] inline void exec_into(std::vector<std::string> args, std::vector<std::string> env,
                                   const std::string& out, const std::string& err,
                                   const std::function<bool()>& prepare) {
  std::vector<char*> argv;
  std::vector<char*> envp;
  argv.reserve(args.size() + 1);
  envp.reserve(env.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(120);
  if (!prepare()) ::_exit(121);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(123);
}

}  // namespace qvn::test
