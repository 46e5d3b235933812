#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "screen/terminal.h"

namespace veldir {

/// The modes of the console behind standard output, set for the run and put back at every way
/// out: the output code page UTF-8 (the screen's glyphs go out as UTF-8, as on every system)
/// and, where the console takes it and then draws them, virtual terminal processing (the escape
/// sequences the live screen is drawn with; a console may take the mode and still show the
/// sequences as text, as Wine's does, and is then left as it was). Put back by the destructor at
/// the end of the run (normal end, report, Ctrl-C, out of memory), and by a fatal cleanup
/// (restoreConsoleAfterEnd) when the window closes, the user logs off, the machine shuts down or a
/// fault ends the process. Nothing is changed when standard output is not a console. One at a time.
class ConsoleOutputModes {
 public:
  /// Registers restoreConsoleAfterEnd as a fatal cleanup (installFatalSignalHandlers is called
  /// first) before it changes anything.
  ConsoleOutputModes();
  ~ConsoleOutputModes();
  ConsoleOutputModes(const ConsoleOutputModes&) = delete;
  ConsoleOutputModes& operator=(const ConsoleOutputModes&) = delete;

  /// True when standard output is a console.
  bool console() const { return console_; }
  /// True when the console draws escape sequences: the live screen can be drawn on it.
  bool virtualTerminal() const { return virtualTerminal_; }

 private:
  bool console_ = false;
  bool virtualTerminal_ = false;
};

/// The console behind standard output as a Terminal for TerminalOutput, while
/// ConsoleOutputModes has virtual terminal processing on. Its size is the console window's
/// (not the buffer's, which may hold thousands of rows); the clock is steady_clock's.
///
/// There is no echo to quiet: a console echoes typed keys only while a program reads them with
/// echo input on, and veldir never reads the console. The input's modes are left as they were
/// found, ENABLE_PROCESSED_INPUT with them, so that Ctrl-C and Ctrl-Break still come as the
/// console's events (SignalInterrupt) and not as keys; changing them would only give the
/// close-window cleanup one more thing to put back.
///
/// There is no signal for a resized window either: takeRedrawRequest looks at the window's size
/// at most every kResizeLookMilliseconds (each look is a call to the console) and asks for the
/// whole frame once when it is not the size the last frame was drawn at; a frame drawn at a new
/// size is drawn whole anyway. TerminalOutput calls it under its lock, from either of its
/// threads.
///
/// The restore bytes go where restoreConsoleAfterEnd writes them ahead of the modes; there is
/// no stop on Windows, so only those for an end are kept.
class WindowsConsoleTerminal : public Terminal {
 public:
  static constexpr std::uint64_t kResizeLookMilliseconds = 100;

  explicit WindowsConsoleTerminal(HANDLE output);
  ~WindowsConsoleTerminal() override;
  WindowsConsoleTerminal(const WindowsConsoleTerminal&) = delete;
  WindowsConsoleTerminal& operator=(const WindowsConsoleTerminal&) = delete;

  TerminalSize size() override;
  std::int64_t nowMilliseconds() override;
  void quietEcho() override {}
  /// Forgets the restore bytes: the run has put the console tidy itself.
  void restoreModes() override;
  void setSignalRestoreBytes(std::string_view onEnd, std::string_view onStop) override;
  bool takeRedrawRequest() override;

 private:
  /// The window's size now; none (the default size) when the console does not say.
  TerminalSize windowSize() const;

  HANDLE output_;
  TerminalSize seen_;  // at the last frame or look
  std::uint64_t lastLook_ = 0;
};

/// Writes the restore bytes the terminal set (while virtual terminal processing is on), then
/// puts back the console's output mode and code page as ConsoleOutputModes found them. A fatal
/// cleanup: lock-free, safe on the console's event thread and in an unhandled fault.
void restoreConsoleAfterEnd() noexcept;

}  // namespace veldir
