/*
 * Turns each reason for stopping into a thrown object of its own type, which one handler for
 * RunEnd catches.
 */
#include "base/run_end.h"

#include <algorithm>

namespace veldir {

RunEnd::RunEnd(Kind kind, int code, CallSite site, std::string_view message)
    : kind_(kind), code_(code), site_(site) {
  // A 300-character message gives 255 here, so the copy below cannot overrun message_.
  messageLength_ = std::min(message.size(), kMessageCapacity);
  std::copy_n(message.data(), messageLength_, message_.data());
}

void failOperation(int code, CallSite site) {
  throw RuntimeFailure(code, site);
}

void fatalError(std::string_view message) {
  throw FatalError(message);
}

void endRun(int exitCode, std::string_view said) {
  throw RunEnded(exitCode, said);
}

}  // namespace veldir
