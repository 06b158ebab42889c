#include "stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

// A run that has not looked for a stop signal this long after one came is stuck (a blocked write,
// a frame that never ends): the signal's own action then ends it, as without the handler.
constexpr unsigned kGraceSeconds = 10;

// Shared by the handler, the frame loop and the threads that write: lock-free atomics, which a
// signal handler may touch as it may a sig_atomic_t.
std::atomic<int> stopSignal{0};
std::atomic<bool> stopNoticed{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: it sets the flag and the alarm and nothing else.
void onStopSignal(int signal) {
  stopSignal.store(signal);
  alarm(kGraceSeconds);
}

// The stop signal's action is the default again (SA_RESETHAND): raising it ends the process.
void onGraceOver(int) {
  raise(stopSignal.load());
}

void catchSignal(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void ignoreWriteSignals() {
  catchSignal(SIGPIPE, SIG_IGN, 0);
  catchSignal(SIGXFSZ, SIG_IGN, 0);
}

void catchStopSignals() {
  // The frame loop checks between frames; a read or write under way carries on meanwhile.
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    catchSignal(signal, onStopSignal, SA_RESTART | SA_RESETHAND);
  catchSignal(SIGALRM, onGraceOver, SA_RESTART);
}

bool stopRequested() {
  if (stopSignal.load() == 0) return false;
  alarm(0);
  stopNoticed.store(true);
  return true;
}

bool stopUnanswered() {
  if (stopSignal.load() == 0 || stopNoticed.load()) return false;
  return stopRequested();
}

bool stopPending() {
  return stopSignal.load() != 0;
}
