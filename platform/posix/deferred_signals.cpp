#include "platform/posix/deferred_signals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>

namespace qvn {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// What the outermost holder found and put in place; the handler touches only the flags.
struct Held {
  std::array<struct sigaction, kSignals.size()> saved{};
  std::array<bool, kSignals.size()> installed{};
  std::array<volatile sig_atomic_t, kSignals.size()> noted{};
};
Held g_held;
std::atomic<int> g_holders{0};

std::size_t slot_of(int sig) {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == sig) return i;
  }
  return 0;
}

extern "C" void note_signal(int sig) {
  g_held.noted[slot_of(sig)] = 1;
}

void install() {
  struct sigaction noting {};
  noting.sa_handler = note_signal;
  noting.sa_flags = SA_RESTART;
  sigfillset(&noting.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    g_held.noted[i] = 0;
    g_held.installed[i] = false;
    if (::sigaction(kSignals[i], nullptr, &g_held.saved[i]) != 0) continue;
    if (g_held.saved[i].sa_handler == SIG_IGN) continue;
    g_held.installed[i] = ::sigaction(kSignals[i], &noting, nullptr) == 0;
  }
}

void restore_and_raise() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (g_held.installed[i]) ::sigaction(kSignals[i], &g_held.saved[i], nullptr);
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (g_held.installed[i] && g_held.noted[i] != 0) {
      g_held.noted[i] = 0;
      ::raise(kSignals[i]);
    }
  }
}

}  // namespace

void DeferredSignals::hold() {
  if (holding_) return;
  holding_ = true;
  // Only the outermost holder installs and restores, so that the noting handler is never taken
  // for the program's own.
  if (g_holders.fetch_add(1) == 0) install();
}

void DeferredSignals::release() {
  if (!holding_) return;
  holding_ = false;
  if (g_holders.fetch_sub(1) == 1) restore_and_raise();
}

}  // namespace qvn
