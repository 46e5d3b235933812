/*
 * A signal handler sets one flag here, and normal code polls it.
 */
#include "console/interrupt.h"

#include <csignal>

#include "console/run_end.h"

namespace veldir {

namespace {
volatile std::sig_atomic_t interruptFlag = 0;
}  // namespace

void requestInterrupt() {
  interruptFlag = 1;
}
void clearInterrupt() {
  interruptFlag = 0;
}
bool interruptRequested() {
  return interruptFlag != 0;
}

void checkInterrupt() {
  // Throwing leaves the flag set until clearInterrupt.
  if (interruptFlag != 0) throw Interrupted{};
}

}  // namespace veldir
