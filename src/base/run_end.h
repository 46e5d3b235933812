#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veldir {

/// A fixed identifier of a checked call site, shown in the runtime failure report as two
/// groups of four hexadecimal digits ("0002:01A4").
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CallSite&, const CallSite&) = default;
};

/// The one way a run ends early: thrown from wherever the run has to stop, caught only by the
/// program's entry (driver/program.cc for veldir, explain/explain_program.cc for
/// veldir-explain), which writes the report, closes what is open and returns the exit code.
/// It is never an error a caller may handle. The kinds below differ only in what they carry.
/// Plain data, no virtual call and no memory taken for the report, so that a run can end the
/// same way when memory or file descriptors have run out.
class RunEnd {
 public:
  /// The longest report line: what one line of the screen's 255-character text holds.
  static constexpr std::size_t kReportCapacity = 255;

  int exitCode() const { return exitCode_; }
  /// The report line for the screen (no line end), none when all was said before the end.
  std::optional<std::string> report() const;
  /// True for the user's interrupt: "^C" and a line end go to the screen first.
  bool interrupted() const { return interrupted_; }

 protected:
  RunEnd(int exitCode, bool interrupted) : exitCode_(exitCode), interrupted_(interrupted) {}
  /// Keeps text (its first kReportCapacity characters) as the report line.
  void setReport(std::string_view text);

 private:
  int exitCode_;
  bool interrupted_;
  bool hasReport_ = false;
  std::size_t reportLength_ = 0;
  std::array<char, kReportCapacity> report_{};
};

/// A checked operation failed: "Runtime error NNN at SSSS:OOOO." and exit code NNN.
struct RuntimeFailure : RunEnd {
  RuntimeFailure(int failureCode, CallSite failureSite);
  int code;
  CallSite site;
};

/// An expected failure: "** " and the message, exit code 1.
struct FatalError : RunEnd {
  explicit FatalError(std::string text);
  std::string message;
};

/// The run has said what it had to (the usage screen, the status-file message) and ends.
struct RunEnded : RunEnd {
  explicit RunEnded(int code) : RunEnd(code, false) {}
};

/// The user interrupted the run: "^C", a line end, exit code 255.
struct Interrupted : RunEnd {
  Interrupted() : RunEnd(255, true) {}
};

/// "Runtime error NNN at SSSS:OOOO.": the code as three decimal digits, the site in
/// upper-case hexadecimal. No line end.
std::string runtimeFailureText(int code, CallSite site);

/// "** " and the message, the whole line held to 255 characters. No line end.
std::string fatalErrorText(std::string_view message);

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
