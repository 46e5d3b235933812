#include <signal.h>

#include "console/fatal_signal.h"
#include "console/interrupt.h"

namespace veldir {

namespace {
extern "C" void onInterrupt(int) {
  requestInterrupt();
}
}  // namespace

void installInterruptHandler() {
  // Found ignored (a script's background job): Ctrl-C is not for this program, as before.
  if (signalIgnored(SIGINT)) return;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or open returns EINTR
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace veldir
