#include <windows.h>

#include <atomic>
#include <string>

#include "platform/console_events_held.h"
#include "platform/list_file_commit.h"

namespace veldir {

namespace {

/// Whether the new list is in place: the console's event handler reads it, on its own thread.
std::atomic<bool> listInPlace{false};
/// The first console event held over once it was; 0 for none.
std::atomic<int> lateSignal{0};

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void startListFileCommit() noexcept {
  listInPlace.store(false);
  lateSignal.store(0);
}

void markListFileInPlace() noexcept {
  listInPlace.store(true);
}

bool holdOverSignal(int signalNumber) noexcept {
  if (!listInPlace.load()) return false;
  int none = 0;
  lateSignal.compare_exchange_strong(none, signalNumber);
  return true;
}

ListFileCommit listFileCommitOfProcess() {
  ListFileCommit commit;
  commit.inPlace = listInPlace.load();
  if (const int signalNumber = lateSignal.load(); signalNumber != 0) {
    commit.lateSignal = heldOverSignalName(signalNumber);
  }
  return commit;
}

std::mutex& consoleEventsHeld() {
  static std::mutex held;
  return held;
}

std::string heldOverSignalName(int event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's close";
    case CTRL_LOGOFF_EVENT:
      return "the log-off";
    case CTRL_SHUTDOWN_EVENT:
      return "the shut-down";
    default:
      return "console event " + std::to_string(event);
  }
}

}  // namespace veldir
