/*
 * Console output takes one of two routes, and the switch between them is one-way: before a clear
 * is seen, bytes pass through the stream renderer, and afterwards calls end in frame, which draws
 * the difference from the copy last shown. Both routes gather bytes in out_, which send hands to
 * the sink and empties even when the write fails.
 */
#include "console/terminal_output.h"

namespace veldir {

namespace {

/// Attributes reset, then the whole terminal erased with the cursor at the top left.
constexpr std::string_view kClearTerminal = "\x1b[0m\x1b[H\x1b[2J";
/// Cancels any sequence a signal cut short, then resets the attributes.
constexpr std::string_view kSignalReset = "\x18\x1b[0m";

}  // namespace

TerminalOutput::TerminalOutput(ByteSink& sink, Terminal& terminal)
    : sink_(sink), terminal_(terminal) {
  terminal_.quietEcho();
  terminal_.setSignalRestoreBytes(kSignalReset);
}

int TerminalOutput::wrote(const Screen& screen, std::string_view bytes, TextAttribute attribute) {
  if (drawing_) return frame(screen, false);
  stream_.wrote(out_, screen, bytes, attribute);
  return send();
}

int TerminalOutput::changed(const Screen& screen) {
  if (drawing_) return frame(screen, false);
  if (screen.clearCount() == 0) {
    stream_.changed(out_, screen);
    return send();
  }
  drawing_ = true;
  return frame(screen, true);
}

int TerminalOutput::finish(const Screen& screen) {
  int result = 0;
  if (drawing_) {
    result = frame(screen, true);
    out_.append("\x1b[0m");
  } else {
    stream_.finish(out_);
  }
  const int reset = send();
  terminal_.restoreModes();
  return result != 0 ? result : reset;
}

int TerminalOutput::frame(const Screen& screen, bool force) {
  const std::int64_t now = terminal_.nowMilliseconds();
  // With the last frame at 1000 ms, a call at 1032 is held back and one at 1033 draws. An empty
  // shown_ skips the wait.
  if (!force && shown_ && now - lastFrame_ < kFrameMilliseconds) return 0;
  const TerminalSize size = terminal_.size();
  // Differences hold only against a known frame of the same size, so a resized terminal is cleared
  // and drawn whole.
  if (shown_ && size == shownSize_) {
    out_ = renderFrame(&*shown_, screen, size);
  } else {
    out_ = kClearTerminal;
    out_.append(renderFrame(nullptr, screen, size));
  }
  lastFrame_ = now;
  const int result = send();
  if (result != 0) {
    shown_.reset();  // what reached the terminal is not known
    return result;
  }
  shown_ = screen;
  shownSize_ = size;
  // Built only once the frame is out, so that a signal puts the cursor where this frame left it.
  std::string restore(kSignalReset);
  const CursorPosition cursor = clippedCursor(screen, size);
  appendCursorPosition(restore, cursor.column, cursor.row);
  terminal_.setSignalRestoreBytes(restore);
  return 0;
}

int TerminalOutput::send() {
  if (out_.empty()) return 0;
  const int result = sink_.write(out_);
  out_.clear();
  return result;
}

}  // namespace veldir
