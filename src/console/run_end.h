#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veldir {

/// A fixed identifier of a checked call site, shown in the runtime failure report as two
/// groups of four hexadecimal digits ("0002:01A4").
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The one way a run ends early. Each of these is thrown from wherever the run has to stop and
// caught only by the program entry (driver/program.cc), which writes the report, closes what is
// open and returns the exit code. None of them is an error a caller may handle.

/// A checked operation failed: "Runtime error NNN at SSSS:OOOO." and exit code NNN.
struct RuntimeFailure {
  int code = 0;
  CallSite site;
};

/// An expected failure: "** " and the message, exit code 1.
struct FatalError {
  std::string message;
};

/// The run has said what it had to (the usage screen, the status-file message) and ends.
struct RunEnded {
  int exitCode = 1;
};

/// The user interrupted the run: "^C", a line end, exit code 255.
struct Interrupted {};

/// Ends the run with the runtime failure report for code at site.
[[noreturn]] void failOperation(int code, CallSite site);

/// Follows a file operation whose failure the caller does not handle itself: does nothing for
/// result 0, and ends the run with the runtime failure report for any other result.
inline void checkFileOperation(int result, CallSite site) {
  if (result != 0) failOperation(result, site);
}

/// Ends the run with "** " and message (cut to what one 255-character line holds), exit code 1.
[[noreturn]] void fatalError(std::string_view message);

/// Ends the run with exitCode; whatever had to be said has been written.
[[noreturn]] void endRun(int exitCode);

}  // namespace veldir
