#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal_render.h"

namespace veldir {

/// The terminal behind standard output: its size, its modes, and a clock that paces redraws.
/// Abstract so tests can fake it; PosixTerminal is the real one.
class Terminal {
 public:
  virtual ~Terminal() = default;
  /// The size in cells; 80 x 25 when the terminal does not say.
  virtual TerminalSize size() = 0;
  /// Milliseconds on a clock that never goes back.
  virtual std::int64_t nowMilliseconds() = 0;
  /// Stops the terminal echoing typed keys (control keys as "^C" included) until restoreModes.
  virtual void quietEcho() = 0;
  /// Puts back the modes quietEcho found; a signal after this restores nothing.
  virtual void restoreModes() = 0;
  /// What a SIGTERM or SIGHUP arriving now should write to leave the terminal tidy.
  virtual void setSignalRestoreBytes(std::string_view bytes) = 0;
};

/// The real terminal on a descriptor: TIOCGWINSZ, termios, CLOCK_MONOTONIC. Its modes and
/// restore bytes are also kept where the SIGTERM and SIGHUP handlers find them; one at a time.
///
/// The program entry, when isTerminal(1):
///   PosixTerminal terminal(1);
///   FdSink out(1);
///   TerminalOutput output(out, terminal);   // quiets the echo
///   ThreadAlarm alarm([&output] { output.drawHeldFrame(); });
///   output.useAlarm(alarm);                 // frames held back still show
///   installTerminalSignalHandlers();
///   Console console(output);  ...  console.finish();   // on every way out: final frame,
///                                                      // attributes reset, modes restored
/// SIGINT stays with installInterruptHandler: it only sets the flag and the run ends through
/// finish. SIGPIPE should be ignored, so a failed write comes back as EPIPE.
class PosixTerminal : public Terminal {
 public:
  explicit PosixTerminal(int fd);
  TerminalSize size() override;
  std::int64_t nowMilliseconds() override;
  void quietEcho() override;
  void restoreModes() override;
  void setSignalRestoreBytes(std::string_view bytes) override;

 private:
  int fd_;
};

/// True when fd is a terminal.
bool isTerminal(int fd);

/// Installs SIGTERM and SIGHUP handlers that call restoreTerminalAfterSignal and then end the
/// process by the same signal, with its default action.
void installTerminalSignalHandlers();

/// Restores the terminal's modes and writes the restore bytes; async-signal-safe (tcsetattr and
/// write only), for a program that installs its own handler.
void restoreTerminalAfterSignal();

}  // namespace veldir
