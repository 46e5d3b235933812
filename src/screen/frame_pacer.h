#pragma once

#include <cstdint>

namespace veldir {

/// Paces the live screen's frames: at most one every kFrameMilliseconds, so that the progress
/// display never slows a run down. A change that comes sooner is held back, and an alarm draws it
/// when its time comes; while a frame is held for the alarm, further changes only add to it,
/// without even a look at the clock. Pure: it keeps the time of the last frame drawn and whether
/// one is held for the alarm, and decides from the time it is given, so tests fix the clock.
/// TerminalOutput asks it under the lock it shares with the alarm's thread.
class FramePacer {
 public:
  /// The shortest time between two frames.
  static constexpr std::int64_t kFrameMilliseconds = 33;

  /// What to do with the screen as it now stands.
  struct Decision {
    bool draw = true;
    /// For a frame held back: the milliseconds until it may be drawn (for the alarm).
    std::int64_t wait = 0;
    friend bool operator==(const Decision&, const Decision&) = default;
  };

  /// True while a frame is held back and the alarm is set to draw it: a change is only added to
  /// the held frame, and the clock need not be read.
  bool heldForAlarm() const { return heldForAlarm_; }

  /// A change of the screen, or the alarm's ring, at now: drawn where no frame the terminal
  /// still shows was drawn before (shown false: the first frame, or one the terminal lost) or the
  /// last was drawn at least kFrameMilliseconds ago; else held back for the time left.
  Decision decide(std::int64_t now, bool shown) const {
    const std::int64_t wait = lastDrawn_ + kFrameMilliseconds - now;
    if (!shown || wait <= 0) return {true, 0};
    return {false, wait};
  }

  /// A frame was drawn (or its drawing was tried) at now: nothing is held any more.
  void drawn(std::int64_t now) {
    lastDrawn_ = now;
    heldForAlarm_ = false;
  }
  /// A held frame's alarm was set.
  void alarmSet() { heldForAlarm_ = true; }
  /// The alarm rang: whatever is held, the alarm is no longer set for it.
  void alarmRang() { heldForAlarm_ = false; }

 private:
  std::int64_t lastDrawn_ = 0;
  bool heldForAlarm_ = false;
};

}  // namespace veldir
