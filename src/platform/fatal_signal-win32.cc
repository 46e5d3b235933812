#include <windows.h>

#include <array>
#include <atomic>
#include <stdexcept>

#include "platform/fatal_cleanup.h"
#include "platform/fatal_signal.h"

namespace veldir {

namespace {

/// The registered cleanups: filled from the front by the main thread, read by whichever thread
/// the end comes on. A slot is written before the count that covers it is published.
std::array<std::atomic<FatalSignalCleanup>, kMostFatalSignalCleanups> cleanups{};
std::atomic<std::size_t> cleanupCount{0};
/// Set by the first end to run the cleanups, so that they run once.
std::atomic<bool> cleanedUp{false};

/// A fault no one handles: the cleanups run, then the system ends the process as it would.
LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS*) {
  runFatalCleanups();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void runFatalCleanups() noexcept {
  if (cleanedUp.exchange(true)) return;
  const std::size_t count = cleanupCount.load();
  for (std::size_t i = 0; i < count; ++i)
    cleanups[i].load()();
}

void addFatalSignalCleanup(FatalSignalCleanup cleanup) {
  const std::size_t count = cleanupCount.load();
  for (std::size_t i = 0; i < count; ++i) {
    if (cleanups[i].load() == cleanup) return;
  }
  if (count == cleanups.size()) throw std::length_error("too many fatal-signal cleanups");
  cleanups[count].store(cleanup);
  cleanupCount.store(count + 1);
}

void installFatalSignalHandlers() {
  // No dialog box: a drive letter with no disk in it fails as a missing file, and a fault ends
  // the run at once, after the cleanups.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(onUnhandledFault);
}

bool signalIgnored(int) {
  return false;
}

}  // namespace veldir
