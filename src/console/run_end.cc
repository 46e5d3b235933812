/*
 * Builds the report lines for a run that ends early and throws the objects that carry them; the
 * text is formed only when report() is called.
 */
#include "console/run_end.h"

#include <cstdio>

namespace veldir {

std::optional<std::string> RuntimeFailure::report() const {
  return runtimeFailureText(code, site);
}

std::optional<std::string> FatalError::report() const {
  return fatalErrorText(message);
}

std::string runtimeFailureText(int code, CallSite site) {
  char text[64];
  // The remainder holds the code to three digits: 5 prints as 005, and 1005 does too.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  return text;
}

std::string fatalErrorText(std::string_view message) {
  constexpr std::size_t kLineCapacity = 255;
  std::string line = "** ";
  // The prefix takes 3 of the 255 characters, leaving 252 for the message.
  line.append(message.substr(0, kLineCapacity - line.size()));
  return line;
}

void failOperation(int code, CallSite site) {
  throw RuntimeFailure(code, site);
}

void fatalError(std::string_view message) {
  throw FatalError(std::string(message));
}

void endRun(int exitCode) {
  throw RunEnded(exitCode);
}

}  // namespace veldir
