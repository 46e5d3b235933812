#include "screen/console.h"

namespace veldir {

Console::Console(ScreenOutput& output, Interrupt& interrupt)
    : output_(output), interrupt_(interrupt) {
  // A row leaving the top is handed on at once; a failure to write it is reported once the
  // screen operation that scrolled it is complete, so the model is never left half moved.
  screen_.onScroll([this](const ScreenRow& row) {
    const int result = output_.scrolledOff(row);
    if (pendingFailure_ == 0) pendingFailure_ = result;
  });
}

void Console::write(std::string_view text) {
  checkInterrupt();
  screen_.write(text);
  checkPending();
  check(output_.wrote(screen_, text, screen_.attribute()));
}

void Console::lineEnd() {
  write("\r\n");
}

void Console::writeLine(std::string_view text) {
  write(text);
  lineEnd();
}

void Console::clearScreen() {
  checkInterrupt();
  screen_.clearScreen();
  check(output_.changed(screen_));
}

void Console::clearToEndOfLine() {
  checkInterrupt();
  screen_.clearToEndOfLine();
  check(output_.changed(screen_));
}

void Console::moveCursor(int column, int row) {
  checkInterrupt();
  screen_.moveCursor(column, row);
  check(output_.changed(screen_));
}

void Console::setForeground(int colour) {
  checkInterrupt();
  screen_.setForeground(colour);
  check(output_.changed(screen_));
}

void Console::setBackground(int colour) {
  checkInterrupt();
  screen_.setBackground(colour);
  check(output_.changed(screen_));
}

int Console::finish() {
  if (finished_) return 0;
  finished_ = true;
  const int result = output_.finish(screen_);
  if (result != 0) failed_ = true;
  return result;
}

void Console::checkPending() {
  const int result = pendingFailure_;
  pendingFailure_ = 0;
  check(result);
}

void Console::check(int result) {
  if (result == 0) return;
  failed_ = true;
  failOperation(result, kScreenWriteSite);
}

}  // namespace veldir
