#include "driver/end_report.h"

#include <cstdio>

#include "base/short_string.h"

// The joined table of call sites, whose check that no two are the same runs with this file's
// build: the report lines formed here name those sites.
#include "driver/call_site_table.h"

namespace veldir {

namespace {

constexpr std::string_view kFatalPrefix = "** ";
/// The longest report line: what a line of text holds (LineText).
constexpr std::size_t kReportCapacity = LineText::kCapacity;

}  // namespace

int exitCodeOf(const RunEnd& end) {
  switch (end.kind()) {
    case RunEnd::Kind::kFailure:
    case RunEnd::Kind::kEnded:
      return end.code();
    case RunEnd::Kind::kFatal:
      return kFatalExitCode;
    case RunEnd::Kind::kInterrupted:
      return kInterruptedExitCode;
  }
  return kFatalExitCode;
}

int exitStatusOf(const RunEnd& end) {
  return exitCodeOf(end) & 0xFF;
}

std::optional<std::string> reportLineOf(const RunEnd& end) {
  switch (end.kind()) {
    case RunEnd::Kind::kFailure:
      return runtimeFailureText(end.code(), end.site());
    case RunEnd::Kind::kFatal:
      return fatalErrorText(end.message());
    case RunEnd::Kind::kEnded:
    case RunEnd::Kind::kInterrupted:
      return std::nullopt;
  }
  return std::nullopt;
}

// Only the last three digits are shown: 1392 reads as 392, while exitCodeOf returns it whole.
std::string runtimeFailureText(int code, CallSite site) {
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                    static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  return std::string(text, length < 0 ? 0 : static_cast<std::size_t>(length));
}

std::string fatalErrorText(std::string_view message) {
  std::string line(kFatalPrefix);
  // The prefix is counted in the limit: 255 - 3 leaves 252 characters of message.
  line.append(message.substr(0, kReportCapacity - line.size()));
  return line;
}

}  // namespace veldir
