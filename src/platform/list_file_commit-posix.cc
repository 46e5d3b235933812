#include <string.h>

#include <atomic>
#include <string>

#include "platform/list_file_commit.h"

namespace veldir {

namespace {

/// Whether the new list is in place: the signal handlers read it (lock-free atomics, so
/// async-signal-safe).
std::atomic<bool> listInPlace{false};
/// The first signal held over once it was; 0 for none.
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

std::string heldOverSignalName(int signalNumber) {
  if (const char* abbreviation = sigabbrev_np(signalNumber)) {
    return std::string("SIG") + abbreviation;
  }
  return "signal " + std::to_string(signalNumber);
}

}  // namespace veldir
