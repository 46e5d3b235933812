#include <string.h>

#include <string>

#include "platform/list_file_commit.h"

namespace veldir {

std::string heldOverSignalName(int signalNumber) {
  if (const char* abbreviation = sigabbrev_np(signalNumber)) {
    return std::string("SIG") + abbreviation;
  }
  return "signal " + std::to_string(signalNumber);
}

}  // namespace veldir
