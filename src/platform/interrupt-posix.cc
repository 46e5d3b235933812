#include <signal.h>

#include <atomic>

#include "platform/fatal_signal.h"
#include "platform/interrupt.h"
#include "platform/list_file_commit.h"

namespace veldir {

namespace {
/// Set by the handler, read by the program's threads (the terminal's sink waits on another
/// thread): an atomic that takes no lock, which a handler may use.
std::atomic<int> interruptFlag{0};
static_assert(std::atomic<int>::is_always_lock_free);
/// What the handler calls after setting the flag (SignalInterrupt::setRequestHook).
std::atomic<void (*)() noexcept> requestHook{nullptr};

extern "C" void onInterrupt(int signalNumber) {
  // Once the new list is in place there is nothing left to interrupt: the run finishes (and
  // output the terminal holds is let go all the same, so that it can).
  if (!holdOverSignal(signalNumber)) interruptFlag.store(1);
  if (const auto hook = requestHook.load()) hook();
}
}  // namespace

bool SignalInterrupt::requested() const {
  return interruptFlag.load() != 0;
}

void SignalInterrupt::clear() {
  interruptFlag.store(0);
}

void SignalInterrupt::setRequestHook(void (*hook)() noexcept) {
  requestHook.store(hook);
}

void SignalInterrupt::install() {
  // Found ignored (a script's background job): Ctrl-C is not for this program, as before.
  if (signalIgnored(SIGINT)) return;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or open returns EINTR
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace veldir
