#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/console_events_held.h"
#include "platform/fatal_cleanup.h"
#include "platform/interrupt.h"
#include "platform/list_file_commit.h"

namespace veldir {

namespace {

std::atomic<bool> interruptFlag{false};
/// What the event handler calls after setting the flag (SignalInterrupt::setRequestHook).
std::atomic<void (*)() noexcept> requestHook{nullptr};

/// The console's events, on a thread of their own: Ctrl-C and Ctrl-Break only ask the run to
/// end (nothing once the new list is in place); closing the window (or logging off, or shutting down) runs the cleanups, and the
/// system then ends the process.
BOOL WINAPI onConsoleEvent(DWORD event) {
  // Not in the middle of the list's replacement: once the new list is in place an interrupt is
  // only noted, and the run finishes.
  const std::lock_guard<std::mutex> held(consoleEventsHeld());
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!holdOverSignal(static_cast<int>(event))) interruptFlag.store(true);
      if (const auto hook = requestHook.load()) hook();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      runFatalCleanups();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool SignalInterrupt::requested() const {
  return interruptFlag.load();
}

void SignalInterrupt::clear() {
  interruptFlag.store(false);
}

void SignalInterrupt::setRequestHook(void (*hook)() noexcept) {
  requestHook.store(hook);
}

void SignalInterrupt::install() {
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace veldir
