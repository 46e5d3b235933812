#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace veldir {

/// A fixed identifier of a checked call site, shown in the runtime failure report as two
/// groups of four hexadecimal digits ("0002:01A4").
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CallSite&, const CallSite&) = default;
};

/// The one way a run ends early: thrown from wherever the run has to stop with what ended it,
/// caught only by the program's entry (driver/program.cc for veldir, explain/explain_program.cc
/// for veldir-explain), which closes what is open and forms the report line and the exit code
/// (driver/end_report.h). It is never an error a caller may handle; only a run that is watched
/// (listing/run_observer.h) hands it, step by step, to its observer and goes on to tell the rest.
/// Plain data: its kind, its code, the call site and the message, no virtual call and no memory
/// taken, so that a run can end the same way when memory or file descriptors have run out.
class RunEnd {
 public:
  enum class Kind {
    kFailure,      ///< a checked operation failed: code is its failure code, site where
    kFatal,        ///< an expected failure, which message tells
    kEnded,        ///< the run has said what it had to: code is the exit code it asks for
    kInterrupted,  ///< the user interrupted the run
  };
  /// The longest message kept: what a line of text holds (LineText).
  static constexpr std::size_t kMessageCapacity = LineText::kCapacity;

  Kind kind() const { return kind_; }
  int code() const { return code_; }
  CallSite site() const { return site_; }
  std::string_view message() const { return {message_.data(), messageLength_}; }

 protected:
  /// Keeps the first kMessageCapacity characters of message.
  RunEnd(Kind kind, int code, CallSite site, std::string_view message = {});

 private:
  Kind kind_;
  int code_;
  CallSite site_;
  std::size_t messageLength_ = 0;
  std::array<char, kMessageCapacity> message_{};
};

/// A checked operation failed with code at site.
struct RuntimeFailure : RunEnd {
  RuntimeFailure(int failureCode, CallSite failureSite)
      : RunEnd(Kind::kFailure, failureCode, failureSite) {}
};

/// An expected failure, message saying what.
struct FatalError : RunEnd {
  explicit FatalError(std::string_view text) : RunEnd(Kind::kFatal, 0, {}, text) {}
};

/// The run has said what it had to (the usage screen, the status-file message) and ends with
/// the exit code its stage chose; said is the last line it showed, for a run's observer (the
/// report shows nothing more).
struct RunEnded : RunEnd {
  explicit RunEnded(int exitCode, std::string_view said = {})
      : RunEnd(Kind::kEnded, exitCode, {}, said) {}
};

/// The user interrupted the run.
struct Interrupted : RunEnd {
  Interrupted() : RunEnd(Kind::kInterrupted, 0, {}) {}
};

/// Ends the run with the runtime failure of code at site.
[[noreturn]] void failOperation(int code, CallSite site);

/// Follows a file operation whose failure the caller does not handle itself: does nothing for
/// result 0, and ends the run with the runtime failure of any other result.
inline void checkFileOperation(int result, CallSite site) {
  if (result != 0) failOperation(result, site);
}

/// Ends the run with an expected failure that message tells.
[[noreturn]] void fatalError(std::string_view message);

/// Ends the run with exitCode, its stage having said whatever had to be said (said: its last
/// line, where an observer is to know it).
[[noreturn]] void endRun(int exitCode, std::string_view said = {});

}  // namespace veldir
