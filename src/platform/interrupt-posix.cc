#include <signal.h>

#include "platform/fatal_signal.h"
#include "platform/interrupt.h"
#include "platform/list_file_commit.h"

namespace veldir {

namespace {
volatile sig_atomic_t interruptFlag = 0;

extern "C" void onInterrupt(int signalNumber) {
  // Once the new list is in place there is nothing left to interrupt: the run finishes.
  if (holdOverSignal(signalNumber)) return;
  interruptFlag = 1;
}
}  // namespace

bool SignalInterrupt::requested() const {
  return interruptFlag != 0;
}

void SignalInterrupt::clear() {
  interruptFlag = 0;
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
