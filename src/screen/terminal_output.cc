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
  std::lock_guard lock(mutex_);
  if (drawing_) {
    // Text runs from the cursor row down to where it leaves the cursor, unless it scrolled.
    const int first = scrolled_ ? 1 : std::min(heldCursorRow_, screen.cursorRow());
    const int last = scrolled_ ? kScreenRows : std::max(heldCursorRow_, screen.cursorRow());
    return frame(screen, first, last, false);
  }
  scrolled_ = false;
  stream_.wrote(out_, screen, bytes, attribute);
  return send();
}

int TerminalOutput::scrolledOff(const ScreenRow&) {
  scrolled_ = true;
  return 0;
}

int TerminalOutput::changed(const Screen& screen) {
  std::lock_guard lock(mutex_);
  if (drawing_) {
    // A clear of the screen changes every row; a clear to the end of the line, the cursor's.
    const bool cleared = screen.clearCount() != heldClears_;
    const int row = screen.cursorRow();
    return frame(screen, cleared ? 1 : row, cleared ? kScreenRows : row, false);
  }
  if (screen.clearCount() == 0) {
    stream_.changed(out_, screen);
    return send();
  }
  drawing_ = true;
  return frame(screen, 1, kScreenRows, true);
}

int TerminalOutput::finish(const Screen& screen) {
  if (alarm_ != nullptr) alarm_->stop();  // before the lock: a ring may be waiting for it
  std::lock_guard lock(mutex_);
  int result = std::exchange(alarmFailure_, 0);
  if (drawing_) {
    if (terminal_.takeRedrawRequest()) shown_.reset();
    const int drawn = draw(Frame::of(screen), terminal_.nowMilliseconds());
    if (result == 0) result = drawn;
    out_.append("\x1b[0m");
  } else {
    stream_.finish(out_);
  }
  const int reset = send();
  terminal_.restoreModes();
  return result != 0 ? result : reset;
}

void TerminalOutput::drawHeldFrame() {
  std::lock_guard lock(mutex_);
  alarmSet_ = false;
  if (drawing_ && shown_ && terminal_.takeRedrawRequest()) {
    // The terminal lost what it showed (a stop, a resize): all of it again, at once.
    const Frame next = holding_ ? held_ : *shown_;
    holding_ = false;
    shown_.reset();
    const int result = draw(next, terminal_.nowMilliseconds());
    if (alarmFailure_ == 0) alarmFailure_ = result;
    return;
  }
  if (!holding_) return;
  const std::int64_t now = terminal_.nowMilliseconds();
  const std::int64_t wait = lastFrame_ + kFrameMilliseconds - now;
  if (wait > 0 && alarm_ != nullptr) {
    alarm_->set(wait);
    alarmSet_ = true;
    return;
  }
  holding_ = false;
  const int result = draw(held_, now);
  if (alarmFailure_ == 0) alarmFailure_ = result;
}

int TerminalOutput::frame(const Screen& screen, int firstRow, int lastRow, bool force) {
  int result = std::exchange(alarmFailure_, 0);
  if (terminal_.takeRedrawRequest()) {
    shown_.reset();  // the terminal lost what it showed: all of it again, now
    force = true;
  }
  if (!force && holding_ && alarmSet_) {
    // The alarm draws the held frame when its time comes: no need even to read the clock,
    // which would cost more than the rest of a held operation.
    hold(screen, firstRow, lastRow);
  } else {
    const std::int64_t now = terminal_.nowMilliseconds();
    if (force || !shown_ || now - lastFrame_ >= kFrameMilliseconds) {
      holding_ = false;
      const int drawn = draw(Frame::of(screen), now);
      if (result == 0) result = drawn;
    } else {
      hold(screen, firstRow, lastRow);
      if (alarm_ != nullptr) {
        alarm_->set(lastFrame_ + kFrameMilliseconds - now);
        alarmSet_ = true;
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
  if (!holding_) held_ = *shown_;
  holding_ = true;
  for (int r = firstRow; r <= lastRow; ++r)
    held_.rows[static_cast<std::size_t>(r - 1)] = screen.row(r);
  held_.cursorColumn = screen.cursorColumn();
  held_.cursorRow = screen.cursorRow();
  held_.attribute = screen.attribute();
}

int TerminalOutput::draw(const Frame& next, std::int64_t now) {
  const TerminalSize size = terminal_.size();
  if (shown_ && size == shownSize_) {
    out_ = renderFrame(&*shown_, next, size, colours_);
  } else {
    out_ = kClearTerminal;
    out_.append(renderFrame(nullptr, next, size, colours_));
  }
  lastFrame_ = now;
  const int result = send();
  if (result != 0) {
    shown_.reset();  // what reached the terminal is not known
    return result;
  }
  shown_ = next;
  shownSize_ = size;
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

int TerminalOutput::send() {
  if (out_.empty()) return 0;
  const int result = sink_.write(out_);
  out_.clear();
  return result;
}

}  // namespace veldir
