#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_end.h"

namespace veldir {

// The policy of ending a run: the one place that turns what ended a run (a RunEnd, thrown from
// any depth) into the line the screen shows and the exit code the program returns.

/// The exit code of a fatal report.
inline constexpr int kFatalExitCode = 1;
/// The exit code of a run the user interrupted.
inline constexpr int kInterruptedExitCode = 255;

/// The exit code of a run that ended so: a runtime failure's code, 1 for a fatal report, the
/// code an ended run asked for, 255 for the interrupt.
int exitCodeOf(const RunEnd& end);

/// exitCodeOf as a shell reads it from the ended process: its low eight bits.
int exitStatusOf(const RunEnd& end);

/// The report line for the screen (no line end): the runtime failure report, or "** " and the
/// message of a fatal one; none for an end after which all was said, or an interrupt ("^C" is
/// not a report).
std::optional<std::string> reportLineOf(const RunEnd& end);

/// "Runtime error NNN at SSSS:OOOO.": the code as three decimal digits, the site in
/// upper-case hexadecimal. No line end.
std::string runtimeFailureText(int code, CallSite site);

/// "** " and the message, the whole line held to 255 characters. No line end.
std::string fatalErrorText(std::string_view message);

}  // namespace veldir
