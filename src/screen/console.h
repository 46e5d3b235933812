#pragma once

#include <array>
#include <string_view>

#include "base/call_site_table.h"
#include "base/run_end.h"
#include "platform/interrupt.h"
#include "screen/screen.h"
#include "screen/screen_output.h"

namespace veldir {

/// The call site a failed write to standard output is reported at.
inline constexpr CallSite kScreenWriteSite{0x0001, 0x0A3C};
/// The console's sites, with what each names for the sysop.
inline constexpr std::array<NamedCallSite, 1> kScreenSites{
    {{kScreenWriteSite, "a write to standard output (the screen)"}}};

/// The text console the program writes to: the screen model, shown through a ScreenOutput.
/// Every operation first looks at the run's interrupt (ending the run when it is requested), then
/// acts on the model, then tells the output; a failed write to standard output ends the run with
/// the runtime failure report of its code (and marks the output failed, so the report goes to
/// standard error instead).
class Console {
 public:
  /// A console whose interrupt is its own, raised by nothing.
  explicit Console(ScreenOutput& output) : Console(output, ownInterrupt_) {}
  Console(ScreenOutput& output, Interrupt& interrupt);
  // The screen's scroll handler points back here.
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void write(std::string_view text);
  /// Writes a line end: carriage return and line feed.
  void lineEnd();
  /// write(text) then lineEnd().
  void writeLine(std::string_view text);
  void clearScreen();
  void clearToEndOfLine();
  void moveCursor(int column, int row);
  void setForeground(int colour);
  void setBackground(int colour);

  /// Ends the showing of the screen (the transcript's last rows, the terminal's last frame).
  /// Returns 0 or the failure code; runs once, later calls return 0.
  int finish();

  /// Whether a change made now can be shown before the next frame (ScreenOutput::wantsChanges).
  bool wantsChanges() const { return output_.wantsChanges(); }
  /// Runs draw, whose operations on this console then do not look at the interrupt: for putting
  /// on the screen what was put off, once the run's end is decided. A failure to show it marks
  /// the output failed and is otherwise dropped: the end already decided is the one reported.
  template <typename Draw>
  void drawAfterEnd(Draw draw) noexcept;

  const Screen& screen() const { return screen_; }
  /// True once a write to standard output has failed.
  bool outputFailed() const { return failed_; }
  /// The run's interrupt, which every operation looks at.
  Interrupt& interrupt() const { return interrupt_; }

 private:
  /// Looks at the interrupt, unless drawAfterEnd is running.
  void checkInterrupt() const {
    if (!ending_) interrupt_.check();
  }
  void check(int result);
  /// Reports a failure to write a row that scrolled off during the last operation.
  void checkPending();

  ManualInterrupt ownInterrupt_;
  Screen screen_;
  ScreenOutput& output_;
  Interrupt& interrupt_;
  bool failed_ = false;
  bool finished_ = false;
  bool ending_ = false;  // drawAfterEnd is running
  int pendingFailure_ = 0;
};

template <typename Draw>
void Console::drawAfterEnd(Draw draw) noexcept {
  ending_ = true;
  try {
    draw();
  } catch (...) {
    // A write that failed has marked the output failed; nothing more is to be said of it.
  }
  ending_ = false;
}

}  // namespace veldir
