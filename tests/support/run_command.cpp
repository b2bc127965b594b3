/*
 * Starts a program with fork and execv, collects what it prints and turns its end into one status
 * number. The two pipe variants share run(), which gives the child three pipes and lets drain()
 * serve them from a single poll loop. The terminal variant has its own loop, as it reads one
 * descriptor and keeps a deadline. In each, the parent closes its copies of the child's ends
 * before reading, and reaps the child afterwards.
 */
#include "tests/support/run_command.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace qvn::test {
namespace {

// In the child: becomes `program`, or ends with 127 where it cannot.
[[noreturn]] void exec_program(const std::string& program, const std::vector<std::string>& args) {
  // The pointers borrow from `program` and `args`, which outlive the call; execv needs the closing
  // null pointer to find the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Feeds `input` to in_fd (then closes it) while reading out_fd and err_fd to their ends.
void drain(int in_fd, std::string_view input, int out_fd, int err_fd, CommandResult& r) {
  // The first two entries line up with `sinks`, and the input comes last. Setting an fd to -1
  // retires its entry, because poll skips negative descriptors.
  std::array<pollfd, 3> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}}};
  const std::array<std::string*, 2> sinks = {&r.out, &r.err};
  // Counts the output pipes only: the loop ends when both have ended, whether or not the input was
  // used up.
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) break;
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      // Empty input counts as a failed write, so the pipe is closed at once and the child reads
      // end of file. A child that closed its input early ends up there too, through EPIPE.
      const ssize_t n = input.empty() ? -1 : ::write(fds[2].fd, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if (n <= 0 || input.empty()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
    for (std::size_t i = 0; i < 2; ++i) {
      // Tests for any event, not just POLLIN, since a pipe whose writer has gone may report only
      // POLLHUP. Bytes still in it are read before read() returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

CommandResult run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& working_folder, const std::string* input) {
  int in[2];
  int out[2];
  int err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // A program that ends without reading all its input must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    // Comes before execv, so a relative `program` is looked up from the working folder. Failure
    // gives 127, the same status as a program that cannot be run.
    if (::chdir(working_folder.c_str()) != 0) ::_exit(127);
    exec_program(program, args);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Had the parent kept out[1] or err[1] open, drain() would never see the end of the output.
  CommandResult r;
  drain(in[1], input == nullptr ? std::string_view() : *input, out[0], err[0], r);
  // Waits only after draining: a child blocked on a full pipe would never exit.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_folder) {
  return run(program, args, working_folder, nullptr);
}

CommandResult run_command_with_input(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& input) {
  return run(program, args, ".", &input);
}

CommandResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& environment, int deadline_seconds) {
  int master = -1;
  int slave = -1;
  // Without raw mode the terminal would turn each "\n" written into "\r\n".
  termios raw{};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(slave);
    for (const std::string& setting : environment) {
      // Splits at the first '=', so "A=b=c" sets A to "b=c". Each setting must contain one.
      const std::size_t equals = setting.find('=');
      ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    exec_program(program, args);
  }
  ::close(slave);
  CommandResult r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
  // The master reads until the last holder of the terminal closes it (EIO on Linux).
  for (;;) {
    // Worked out anew each round, so a program that keeps printing cannot push its deadline back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout returns to the top, where no time is left and the child is killed.
    if (ready <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace qvn::test
