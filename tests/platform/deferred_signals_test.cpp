#include "platform/posix/deferred_signals.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/wait_deadline.h"

namespace qvn {
namespace {

constexpr int kHeldThrough = 10;  // the child's status when the held signal did not end it
constexpr int kOwnHandlerRan = 11;

volatile sig_atomic_t g_own_handler_calls = 0;
extern "C" void own_handler(int /*sig*/) {
  g_own_handler_calls = g_own_handler_calls + 1;
}

struct Ended {
  bool by_signal = false;
  int value = -1;         // the signal, or the exit status
  bool released = false;  // the child came as far as ending the hold
};

int g_release_mark = -1;

// Says that the child is about to end the hold; a signal that was not held never gets here.
void mark_release() {
  (void)::write(g_release_mark, "r", 1);
}

// Runs `body` in a child process and says how the child ended.
template <class Body>
Ended in_child(Body body) {
  int mark[2];
  EXPECT_EQ(::pipe(mark), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(mark[0]);
    g_release_mark = mark[1];
    ::_exit(body());
  }
  ::close(mark[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  char byte = 0;
  const bool released = ::read(mark[0], &byte, 1) == 1;
  ::close(mark[0]);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status), released};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1, released};
}

enum class Disposition { standard, ignored, own };

void set_disposition(int sig, Disposition d) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = d == Disposition::standard  ? SIG_DFL
                  : d == Disposition::ignored ? SIG_IGN
                                              : own_handler;
  ::sigaction(sig, &sa, nullptr);
}

// A signal taken while held changes nothing until the hold ends; then it does what the program
// had it do: end the program, nothing, or run the program's own handler once.
TEST(DeferredSignals, AHeldSignalIsRaisedAgainWithTheProgramsOwnDisposition) {
  struct Case {
    int sig;
    Disposition disposition;
    Ended expected;
  };
  const Case cases[] = {
      {SIGTERM, Disposition::standard, {true, SIGTERM}},
      {SIGHUP, Disposition::standard, {true, SIGHUP}},
      {SIGINT, Disposition::standard, {true, SIGINT}},
      {SIGTERM, Disposition::ignored, {false, kHeldThrough}},
      {SIGHUP, Disposition::own, {false, kOwnHandlerRan}},
  };
  for (const Case& c : cases) {
    const Ended ended = in_child([&] {
      set_disposition(c.sig, c.disposition);
      DeferredSignals held;
      held.hold();
      ::kill(::getpid(), c.sig);  // delivered before kill returns: the signal is not blocked
      if (g_own_handler_calls != 0) return 1;
      mark_release();
      held.release();
      return g_own_handler_calls == 1 ? kOwnHandlerRan : kHeldThrough;
    });
    EXPECT_EQ(ended.by_signal, c.expected.by_signal) << "signal " << c.sig;
    EXPECT_EQ(ended.value, c.expected.value) << "signal " << c.sig;
    EXPECT_TRUE(ended.released) << "signal " << c.sig << " was not held";
  }
}

bool pending(int sig) {
  sigset_t set;
  sigpending(&set);
  return sigismember(&set, sig) == 1;
}

// The window program has threads of its own; whichever takes the signal, it is only noted.
TEST(DeferredSignals, ASignalTakenByAnotherThreadIsHeldToo) {
  const Ended ended = in_child([] {
    int wake[2];
    if (::pipe(wake) != 0) return 1;
    std::thread other([&] {
      char byte = 0;
      (void)::read(wake[0], &byte, 1);
    });
    DeferredSignals held;
    held.hold();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);  // so the other thread must take it
    ::kill(::getpid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + test::wait_deadline();
    while (pending(SIGTERM)) {
      if (std::chrono::steady_clock::now() > deadline) return 2;
      std::this_thread::yield();
    }
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    (void)::write(wake[1], "x", 1);
    other.join();
    mark_release();
    held.release();
    return kHeldThrough;
  });
  EXPECT_TRUE(ended.by_signal) << "ended with status " << ended.value;
  EXPECT_EQ(ended.value, SIGTERM);
  EXPECT_TRUE(ended.released) << "the signal was not held";
}

}  // namespace
}  // namespace qvn
