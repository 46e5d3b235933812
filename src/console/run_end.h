#pragma once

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
};

/// The one way a run ends early: thrown from wherever the run has to stop, caught only by the
/// program's entry (driver/program.cc for veldir, explain/explain_program.cc for
/// veldir-explain), which writes the report, closes what is open and returns the exit code.
/// It is never an error a caller may handle. The kinds below differ only in what they carry.
class RunEnd {
 public:
  virtual ~RunEnd() = default;
  virtual int exitCode() const = 0;
  /// The report line for the screen (no line end), none when all was said before the end.
  /// Formed when it is asked for, so that ending a run needs no memory.
  virtual std::optional<std::string> report() const { return std::nullopt; }
  /// True for the user's interrupt: "^C" and a line end go to the screen first.
  virtual bool interrupted() const { return false; }

 protected:
  RunEnd() = default;
  RunEnd(const RunEnd&) = default;
  RunEnd& operator=(const RunEnd&) = default;
};

/// A checked operation failed: "Runtime error NNN at SSSS:OOOO." and exit code NNN.
struct RuntimeFailure : RunEnd {
  RuntimeFailure(int failureCode, CallSite failureSite) : code(failureCode), site(failureSite) {}
  int exitCode() const override { return code; }
  std::optional<std::string> report() const override;
  int code;
  CallSite site;
};

/// An expected failure: "** " and the message, exit code 1.
struct FatalError : RunEnd {
  explicit FatalError(std::string text) : message(std::move(text)) {}
  int exitCode() const override { return 1; }
  std::optional<std::string> report() const override;
  std::string message;
};

/// The run has said what it had to (the usage screen, the status-file message) and ends.
struct RunEnded : RunEnd {
  explicit RunEnded(int code) : exitCode_(code) {}
  int exitCode() const override { return exitCode_; }

 private:
  int exitCode_;
};

/// The user interrupted the run: "^C", a line end, exit code 255.
struct Interrupted : RunEnd {
  int exitCode() const override { return 255; }
  bool interrupted() const override { return true; }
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
