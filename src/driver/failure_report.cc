/*
 * Builds the two failure lines as text and leaves showing them to the caller.
 */
#include "driver/failure_report.h"

#include <cstdio>

namespace veldir {

std::string runtimeFailureText(int code, CallSite site) {
  char text[64];
  // The remainder keeps the number at three digits: 2 gives 002, 1392 gives 392.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  return text;
}

std::string fatalErrorText(std::string_view message) {
  constexpr std::size_t kLineCapacity = 255;
  std::string line = "** ";
  line.append(message.substr(0, kLineCapacity - line.size()));
  return line;
}

}  // namespace veldir
