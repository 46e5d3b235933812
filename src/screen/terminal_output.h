#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/byte_sink.h"
#include "screen/frame_pacer.h"
#include "screen/screen_output.h"
#include "screen/terminal.h"
#include "screen/terminal_alarm.h"
#include "screen/terminal_render.h"
#include "screen/terminal_stream.h"

namespace veldir {

/// Shows the screen on a terminal. Until the first clearScreen the console's output is a stream
/// where the shell's cursor is (StreamRenderer); from it on the terminal is cleared and shows the
/// model with absolute positioning, redrawn by frame differences (renderFrame) at most about 30
/// times a second, and always once more at finish, which then resets the attributes, leaves the
/// cursor where the model has it and puts the terminal's modes back. The echo of typed keys is
/// off from construction to finish.
///
/// A change that comes too soon after a frame (FramePacer) is held back, in a frame kept apart
/// from the screen, row by row as the console changes them. With an alarm (useAlarm) the held
/// frame is drawn when its time comes whether or not a console call follows (a long count, a
/// blocked write), and until then console calls only hold, without even reading the clock; the
/// alarm rings on its own thread, so what it shares (Frames) is under a lock. Without one, the
/// first console call after the frame's time draws it. While a frame waits for the alarm,
/// wantsChanges is false, so that the progress numbers are put off until it has been drawn.
///
/// When the terminal has lost what it showed (Terminal::takeRedrawRequest: the program was
/// stopped and continued, the terminal resized) the next frame is drawn whole, at once: by the
/// next console call, or by the alarm, which the signal handlers ring for it. The frame drawn
/// also sets what a signal writes: the attributes reset and the cursor where the model has it
/// when the signal ends the program, on the row below the drawn rows when it stops it.
///
/// A sink may leave bytes out (TerminalSink, once the run is interrupted and the terminal takes
/// nothing): the frame is then dropped, as a frame never drawn, and the next one is drawn whole.
class TerminalOutput : public ScreenOutput {
 public:
  /// The shortest time between two frames (FramePacer).
  static constexpr std::int64_t kFrameMilliseconds = FramePacer::kFrameMilliseconds;

  /// With colours left out (NO_COLOR) the screen is drawn in the terminal's own colours: the
  /// same glyphs at the same places, no attribute sequence but the resets.
  TerminalOutput(ByteSink& sink, Terminal& terminal, Colours colours = Colours::kShown);

  /// Rings alarm whenever a frame is held back; finish stops it.
  void useAlarm(FrameAlarm& alarm) { alarm_ = &alarm; }

  int wrote(const Screen& screen, std::string_view bytes, TextAttribute attribute) override;
  /// Notes the scroll: every row of the held frame has moved.
  int scrolledOff(const ScreenRow&) override;
  int changed(const Screen& screen) override;
  int finish(const Screen& screen) override;
  /// False while a frame held back waits for the alarm: a change then would only be added to
  /// it, and the alarm's frame is drawn with what the screen held when it was set.
  bool wantsChanges() const override { return !waitingForAlarm_.load(std::memory_order_relaxed); }

  /// The alarm's ring: draws the whole frame when the terminal lost it; else the frame held
  /// back, if there is one and its time has come (else sets the alarm again). A failure to
  /// write it is returned by the next console call.
  void drawHeldFrame();

 private:
  /// What the console's thread and the alarm's share, under mutex_: the frame the terminal
  /// shows, the frame held back, the pacing, and a failure the alarm met.
  struct Frames {
    /// The frame the terminal shows, and at what size; empty when that is not known.
    std::optional<Frame> shown;
    TerminalSize shownSize;
    /// The screen as the last console operation left it, kept while a frame is held back.
    Frame held;
    bool holding = false;
    FramePacer pacer;
    int alarmFailure = 0;  // a failed write of a held frame, for the next console call
    std::string out;       // the bytes of the frame being drawn
    bool leftOut = false;  // the sink left out part of the last frame (kBytesLeftOut)
  };

  /// Draws a frame of screen now, or holds it back as the pacer decides (unless forced);
  /// firstRow to lastRow are the rows the operation can have changed. Also returns a failure
  /// the alarm met. Called with the lock held.
  int frame(const Screen& screen, int firstRow, int lastRow, bool force);
  /// Draws next (the screen, or the held frame); called with the lock held.
  int draw(const Frame& next, std::int64_t now);
  /// Copies into the held frame what the last console operation can have changed on screen;
  /// called with the lock held.
  void hold(const Screen& screen, int firstRow, int lastRow);
  /// Writes out and empties it; bytes the sink leaves out (kBytesLeftOut) are dropped.
  int send(std::string& out);

  ByteSink& sink_;
  Terminal& terminal_;
  FrameAlarm* alarm_ = nullptr;
  const Colours colours_;
  // The console's thread only.
  StreamRenderer stream_;
  std::string streamOut_;
  bool drawing_ = false;   // past the first clearScreen
  bool scrolled_ = false;  // a row scrolled off during the operation being told
  int heldCursorRow_ = 1;  // the screen's cursor row after the last operation told
  int heldClears_ = 0;     // the screen's clearCount then
  // Shared with the alarm's thread.
  std::atomic<bool> waitingForAlarm_{false};  // what the pacer's heldForAlarm last said
  std::mutex mutex_;
  Frames frames_;
};

}  // namespace veldir
