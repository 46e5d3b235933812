#include "screen/terminal_output.h"

#include <algorithm>
#include <utility>

namespace veldir {

namespace {

/// Attributes reset, then the whole terminal erased with the cursor at the top left.
constexpr std::string_view kClearTerminal = "\x1b[0m\x1b[H\x1b[2J";
/// Cancels any sequence a signal cut short, then resets the attributes.
constexpr std::string_view kSignalReset = "\x18\x1b[0m";

/// The lowest row that shows anything (a glyph, a coloured background) or holds the cursor.
int lastDrawnRow(const Frame& frame) {
  for (int row = kScreenRows; row > frame.cursorRow; --row) {
    for (const Cell& cell : frame.rows[static_cast<std::size_t>(row - 1)]) {
      const bool blank = cell.byte == 0 || cell.byte == ' ';
      if (!blank || (cell.attribute & 0x70) != 0) return row;
    }
  }
  return frame.cursorRow;
}

}  // namespace

TerminalOutput::TerminalOutput(ByteSink& sink, Terminal& terminal, Colours colours)
    : sink_(sink), terminal_(terminal), colours_(colours), stream_(colours) {
  terminal_.quietEcho();
  terminal_.setSignalRestoreBytes(kSignalReset, kSignalReset);
}

int TerminalOutput::wrote(const Screen& screen, std::string_view bytes, TextAttribute attribute) {
  if (drawing_) {
    // Text runs from the cursor row down to where it leaves the cursor, unless it scrolled.
    const int first = scrolled_ ? 1 : std::min(heldCursorRow_, screen.cursorRow());
    const int last = scrolled_ ? kScreenRows : std::max(heldCursorRow_, screen.cursorRow());
    std::lock_guard lock(mutex_);
    return frame(screen, first, last, false);
  }
  scrolled_ = false;
  stream_.wrote(streamOut_, screen, bytes, attribute);
  return send(streamOut_);
}

int TerminalOutput::scrolledOff(const ScreenRow&) {
  scrolled_ = true;
  return 0;
}

int TerminalOutput::changed(const Screen& screen) {
  if (drawing_) {
    // A clear of the screen changes every row; a clear to the end of the line, the cursor's.
    const bool cleared = screen.clearCount() != heldClears_;
    const int row = screen.cursorRow();
    std::lock_guard lock(mutex_);
    return frame(screen, cleared ? 1 : row, cleared ? kScreenRows : row, false);
  }
  if (screen.clearCount() == 0) {
    stream_.changed(streamOut_, screen);
    return send(streamOut_);
  }
  drawing_ = true;
  std::lock_guard lock(mutex_);
  return frame(screen, 1, kScreenRows, true);
}

int TerminalOutput::finish(const Screen& screen) {
  if (alarm_ != nullptr) alarm_->stop();  // before the lock: a ring may be waiting for it
  std::lock_guard lock(mutex_);
  int result = std::exchange(frames_.alarmFailure, 0);
  int reset = 0;
  if (drawing_) {
    if (terminal_.takeRedrawRequest()) frames_.shown.reset();
    const int drawn = draw(Frame::of(screen), terminal_.nowMilliseconds());
    if (result == 0) result = drawn;
    frames_.out.append("\x1b[0m");
    reset = send(frames_.out);
  } else {
    stream_.finish(streamOut_);
    reset = send(streamOut_);
  }
  terminal_.restoreModes();
  return result != 0 ? result : reset;
}

void TerminalOutput::drawHeldFrame() {
  std::lock_guard lock(mutex_);
  frames_.pacer.alarmRang();
  waitingForAlarm_.store(false, std::memory_order_relaxed);
  const auto note = [this](int result) {
    if (frames_.alarmFailure == 0) frames_.alarmFailure = result;
  };
  // Only a frame drawn before can have been lost, and only past the first clearScreen is one.
  if (frames_.shown && terminal_.takeRedrawRequest()) {
    // The terminal lost what it showed (a stop, a resize): all of it again, at once.
    const Frame next = frames_.holding ? frames_.held : *frames_.shown;
    frames_.holding = false;
    frames_.shown.reset();
    note(draw(next, terminal_.nowMilliseconds()));
    return;
  }
  if (!frames_.holding) return;
  const std::int64_t now = terminal_.nowMilliseconds();
  const FramePacer::Decision decision = frames_.pacer.decide(now, true);
  if (!decision.draw && alarm_ != nullptr) {
    alarm_->set(decision.wait);
    frames_.pacer.alarmSet();
    waitingForAlarm_.store(true, std::memory_order_relaxed);
    return;
  }
  frames_.holding = false;
  note(draw(frames_.held, now));
}

int TerminalOutput::frame(const Screen& screen, int firstRow, int lastRow, bool force) {
  int result = std::exchange(frames_.alarmFailure, 0);
  if (terminal_.takeRedrawRequest()) {
    frames_.shown.reset();  // the terminal lost what it showed: all of it again, now
    force = true;
  }
  if (!force && frames_.holding && frames_.pacer.heldForAlarm()) {
    // The alarm draws the held frame when its time comes: no need even to read the clock,
    // which would cost more than the rest of a held operation.
    hold(screen, firstRow, lastRow);
  } else {
    const std::int64_t now = terminal_.nowMilliseconds();
    const FramePacer::Decision decision = frames_.pacer.decide(now, frames_.shown.has_value());
    if (force || decision.draw) {
      frames_.holding = false;
      const int drawn = draw(Frame::of(screen), now);
      if (result == 0) result = drawn;
    } else {
      hold(screen, firstRow, lastRow);
      if (alarm_ != nullptr) {
        alarm_->set(decision.wait);
        frames_.pacer.alarmSet();
        waitingForAlarm_.store(true, std::memory_order_relaxed);
      }
    }
  }
  heldCursorRow_ = screen.cursorRow();
  heldClears_ = screen.clearCount();
  scrolled_ = false;
  return result;
}

void TerminalOutput::hold(const Screen& screen, int firstRow, int lastRow) {
  // The frame shown is the screen as it stood before this operation: every one since it was
  // drawn has been held, and has copied what it changed.
  Frame& held = frames_.held;
  if (!frames_.holding) held = *frames_.shown;
  frames_.holding = true;
  for (int r = firstRow; r <= lastRow; ++r)
    held.rows[static_cast<std::size_t>(r - 1)] = screen.row(r);
  held.cursorColumn = screen.cursorColumn();
  held.cursorRow = screen.cursorRow();
  held.attribute = screen.attribute();
}

int TerminalOutput::draw(const Frame& next, std::int64_t now) {
  const TerminalSize size = terminal_.size();
  std::string& out = frames_.out;
  if (frames_.shown && size == frames_.shownSize) {
    out = renderFrame(&*frames_.shown, next, size, colours_);
  } else {
    // After bytes left out, a sequence they cut short is cancelled first.
    out.clear();
    if (frames_.leftOut) out.push_back('\x18');
    out.append(kClearTerminal);
    out.append(renderFrame(nullptr, next, size, colours_));
  }
  frames_.pacer.drawn(now);
  waitingForAlarm_.store(false, std::memory_order_relaxed);
  int result = out.empty() ? 0 : sink_.write(out);
  out.clear();
  frames_.leftOut = result == kBytesLeftOut;
  if (frames_.leftOut) result = 0;  // a frame the terminal did not take: the next is drawn whole
  if (result != 0 || frames_.leftOut) {
    frames_.shown.reset();  // what reached the terminal is not known
    return result;
  }
  frames_.shown = next;
  frames_.shownSize = size;
  std::string onEnd(kSignalReset);
  const CursorPosition cursor = clippedCursor(next, size);
  appendCursorPosition(onEnd, cursor.column, cursor.row);
  // Stopped, the shell writes below the screen, and the screen is drawn whole on the way back.
  std::string onStop(kSignalReset);
  appendCursorPosition(onStop, 1, std::min(lastDrawnRow(next), size.rows));
  onStop.append("\r\n");
  terminal_.setSignalRestoreBytes(onEnd, onStop);
  return 0;
}

int TerminalOutput::send(std::string& out) {
  if (out.empty()) return 0;
  const int result = sink_.write(out);
  out.clear();
  return result == kBytesLeftOut ? 0 : result;  // bytes the terminal did not take, dropped
}

}  // namespace veldir
