#include <signal.h>

#include <array>
#include <atomic>
#include <stdexcept>

#include "platform/fatal_signal.h"
#include "platform/list_file_commit.h"

namespace veldir {

namespace {

/// The catchable signals whose default action ends the process, but SIGINT and SIGPIPE (see
/// fatal_signal.h); the real-time signals are added at install.
constexpr int kFatalSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

/// The registered cleanups: filled from the front by the main thread, read by handlers. A
/// slot is written before the count that covers it is published.
std::array<std::atomic<FatalSignalCleanup>, kMostFatalSignalCleanups> cleanups{};
std::atomic<std::size_t> cleanupCount{0};
/// Set by the first handler to run the cleanups, so that they run once.
std::atomic<bool> cleanedUp{false};

static_assert(std::atomic<FatalSignalCleanup>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

/// True for a signal that a fault sends to the thread that made it: the program cannot go on
/// past it, so it ends the run whenever it comes.
bool isFault(int signalNumber) {
  switch (signalNumber) {
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

extern "C" void onFatalSignal(int signalNumber) {
  // Once the new list is in place the run finishes as a normal run does; the signal is noted.
  if (!isFault(signalNumber) && holdOverSignal(signalNumber)) return;
  if (!cleanedUp.exchange(true)) {
    const std::size_t count = cleanupCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
      cleanups[i].load(std::memory_order_relaxed)();
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  // Blocked until this handler returns; then the default action ends the process. A fault
  // does the same: the signal raised here comes before the instruction runs again.
  raise(signalNumber);
}

void installOn(int signalNumber, const struct sigaction& action) {
  if (!signalIgnored(signalNumber)) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void addFatalSignalCleanup(FatalSignalCleanup cleanup) {
  const std::size_t count = cleanupCount.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    if (cleanups[i].load(std::memory_order_relaxed) == cleanup) return;
  }
  if (count == cleanups.size()) throw std::length_error("too many fatal-signal cleanups");
  cleanups[count].store(cleanup, std::memory_order_relaxed);
  cleanupCount.store(count + 1, std::memory_order_release);
}

void installFatalSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigfillset(&action.sa_mask);  // nothing else runs in the middle of the cleanups
  action.sa_flags = 0;
  for (const int signalNumber : kFatalSignals)
    installOn(signalNumber, action);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    installOn(signalNumber, action);
}

bool signalIgnored(int signalNumber) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0) return false;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace veldir
