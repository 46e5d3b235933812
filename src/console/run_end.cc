#include "console/run_end.h"

namespace veldir {

void failOperation(int code, CallSite site) {
  throw RuntimeFailure{code, site};
}

void fatalError(std::string_view message) {
  throw FatalError{std::string(message)};
}

void endRun(int exitCode) {
  throw RunEnded{exitCode};
}

}  // namespace veldir
