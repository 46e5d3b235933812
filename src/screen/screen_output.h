#pragma once

#include <string_view>

#include "screen/screen.h"

namespace veldir {

/// Where the screen is shown. Told of every console operation after the model has applied it.
/// Implementations: TranscriptOutput (standard output is a pipe or a file), TerminalOutput
/// (standard output is a terminal), and NoOutput (tests that look at the model only).
/// Every method returns 0 or the failure code of a failed write to standard output
/// (101 for a short write or a full disk, the error number otherwise).
class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  /// Bytes were drawn (or, for 10 and 13, acted on) in the given attribute.
  virtual int wrote(const Screen& screen, std::string_view bytes, TextAttribute attribute) = 0;
  /// A row scrolled off the top; it can never change again.
  virtual int scrolledOff(const ScreenRow& row) = 0;
  /// Any other operation changed the screen (clear, move, colour).
  virtual int changed(const Screen& screen) = 0;
  /// The run is over: show the final state. Called once, on every way out.
  virtual int finish(const Screen& screen) = 0;
  /// Whether a change made now can be shown before the next frame is taken: false where nothing
  /// is shown until a row scrolls off or the run ends (the transcript), or while a frame held
  /// back waits for its alarm. A caller that changes the screen often (the progress numbers) may
  /// put its changes off while it is false, and must make them before anything else is drawn.
  /// Called on the console's thread.
  virtual bool wantsChanges() const { return true; }
};

/// Shows nothing: for tests that assert on the screen model itself.
class NoOutput : public ScreenOutput {
 public:
  int wrote(const Screen&, std::string_view, TextAttribute) override { return 0; }
  int scrolledOff(const ScreenRow&) override { return 0; }
  int changed(const Screen&) override { return 0; }
  int finish(const Screen&) override { return 0; }
};

}  // namespace veldir
