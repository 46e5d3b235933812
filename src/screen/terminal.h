#pragma once

#include <cstdint>
#include <string_view>

#include "screen/terminal_size.h"

namespace veldir {

/// The terminal behind standard output: its size, its modes, and a clock that paces redraws.
/// Abstract so tests can fake it; PosixTerminal is the real one, WindowsConsoleTerminal
/// (console/windows_console.h) the one of a Windows console.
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
  /// What a signal arriving now should write to leave the terminal tidy: onEnd when it ends the
  /// program, onStop when it stops it (Ctrl-Z).
  virtual void setSignalRestoreBytes(std::string_view onEnd, std::string_view onStop) = 0;
  /// True, once, after the terminal lost what it showed: the program was stopped and continued,
  /// or the terminal was resized. The output then draws the whole frame again.
  virtual bool takeRedrawRequest() = 0;
};

/// The real terminal on a descriptor: TIOCGWINSZ, termios, CLOCK_MONOTONIC. Its modes and
/// restore bytes are also kept where the signal handlers find them; one at a time.
///
/// The program entry, when isTerminal(1) (installFatalSignalHandlers already called):
///   PosixTerminal terminal(1);
///   installTerminalSignalHandlers(ThreadAlarm::ringFromSignal);
///   TerminalSink out(1, interrupt);        // never waits on the terminal past the interrupt
///   TerminalOutput output(out, terminal);   // quiets the echo
///   ThreadAlarm alarm([&output] { output.drawHeldFrame(); });
///   output.useAlarm(alarm);                 // frames held back still show
///   Console console(output);  ...  console.finish();   // on every way out: final frame,
///                                                      // attributes reset, modes restored
/// SIGINT stays with SignalInterrupt::install: it sets the flag (and the terminal's hook lets held
/// output go on) and the run ends through finish. SIGPIPE should be ignored, so a failed write
/// comes back as EPIPE.
class PosixTerminal : public Terminal {
 public:
  /// Also opens the terminal a second time, non-blocking, for the handlers' writes: a write
  /// from a handler must never wait (output stopped with Ctrl-S, a stalled terminal), and
  /// making fd itself non-blocking would change it for the shell that shares it.
  explicit PosixTerminal(int fd);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  TerminalSize size() override;
  std::int64_t nowMilliseconds() override;
  void quietEcho() override;
  void restoreModes() override;
  void setSignalRestoreBytes(std::string_view onEnd, std::string_view onStop) override;
  bool takeRedrawRequest() override;

 private:
  int fd_;
};

/// True when fd is a terminal.
bool isTerminal(int fd);

/// Called from a signal handler once the whole frame should be drawn again; async-signal-safe.
using RedrawWake = void (*)() noexcept;

/// Installs what a terminal needs on top of installFatalSignalHandlers: registers
/// restoreTerminalAfterSignal as a fatal-signal cleanup; on SIGTSTP (Ctrl-Z), and on SIGTTIN and
/// SIGTTOU where they stop the program, restores the terminal (the modes, the attributes, the
/// cursor on the row below the screen) and then stops; on SIGCONT puts the quiet modes back; on
/// SIGCONT and SIGWINCH asks for the whole frame (takeRedrawRequest) and calls wake, if any, so
/// that it is drawn even while the program makes no console call; on SIGINT (a hook of
/// SignalInterrupt) lets output held with Ctrl-S go on, as a Ctrl-C typed on the terminal does,
/// so that a SIGINT sent from outside ends the run as soon as a typed one. A stop signal found
/// ignored stays ignored.
void installTerminalSignalHandlers(RedrawWake wake);

/// Restores the terminal's modes and writes the restore bytes without waiting (what the
/// terminal cannot take now is dropped); async-signal-safe (tcsetattr and write only). A
/// fatal-signal cleanup.
void restoreTerminalAfterSignal() noexcept;

}  // namespace veldir
