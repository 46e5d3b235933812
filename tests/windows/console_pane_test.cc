// The console's half of the live screen, on a real console: run inside a pseudo-terminal under
// Wine (tests/windows/console_check.sh), with standard output redirected to a log, so the tests
// reach the console through CONOUT$.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/fatal_cleanup.h"
#include "screen/windows_console.h"

namespace veldir {
namespace {

using namespace std::chrono_literals;

/// The console's active screen buffer as standard output for the test's lifetime, the
/// original standard output put back after it.
class ConsoleAsStandardOutput {
 public:
  ConsoleAsStandardOutput()
      : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        console_(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr)) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, console_);
  }
  ~ConsoleAsStandardOutput() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    ::CloseHandle(console_);
  }
  HANDLE handle() const { return console_; }
  bool open() const { return console_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE saved_;
  HANDLE console_;
};

DWORD modeOf(HANDLE handle) {
  DWORD mode = 0;
  ::GetConsoleMode(handle, &mode);
  return mode;
}

CONSOLE_SCREEN_BUFFER_INFO infoOf(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(handle, &info);
  return info;
}

/// The characters of a row of the buffer, from column 0.
std::wstring rowText(HANDLE handle, SHORT row, DWORD length) {
  std::wstring text(length, L'\0');
  DWORD read = 0;
  ::ReadConsoleOutputCharacterW(handle, text.data(), length, {0, row}, &read);
  text.resize(read);
  return text;
}

TEST(ConsoleOutputModesTest, SetsUtf8AndPutsBackTheCodePageAndTheModeAtTheEnd) {
  ConsoleAsStandardOutput console;
  ASSERT_TRUE(console.open()) << "no console: run this inside a terminal";
  ASSERT_TRUE(::SetConsoleOutputCP(437));
  const DWORD mode = modeOf(console.handle()) & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING};
  ASSERT_TRUE(::SetConsoleMode(console.handle(), mode));
  const COORD cursor = infoOf(console.handle()).dwCursorPosition;
  const std::wstring row = rowText(console.handle(), cursor.Y, 80);
  {
    ConsoleOutputModes modes;
    EXPECT_TRUE(modes.console());
    EXPECT_EQ(::GetConsoleOutputCP(), UINT{CP_UTF8});
    // The mode is on only where the console draws the sequences; the look leaves no trace.
    EXPECT_EQ(modeOf(console.handle()),
              modes.virtualTerminal() ? mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING : mode);
    const COORD now = infoOf(console.handle()).dwCursorPosition;
    EXPECT_EQ(now.X, cursor.X);
    EXPECT_EQ(now.Y, cursor.Y);
    EXPECT_EQ(rowText(console.handle(), cursor.Y, 80), row);
  }
  EXPECT_EQ(::GetConsoleOutputCP(), 437u);
  EXPECT_EQ(modeOf(console.handle()), mode);
}

TEST(ConsoleOutputModesTest, NotAConsoleChangesNothing) {
  HANDLE file = ::CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  ASSERT_TRUE(::SetConsoleOutputCP(437));
  {
    ConsoleOutputModes modes;
    EXPECT_FALSE(modes.console());
    EXPECT_FALSE(modes.virtualTerminal());
    EXPECT_EQ(::GetConsoleOutputCP(), 437u);
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
}

TEST(ConsoleOutputModesTest, TheCleanupWritesTheRestoreBytesThenPutsTheModesBackOnce) {
  ConsoleAsStandardOutput console;
  ASSERT_TRUE(console.open()) << "no console: run this inside a terminal";
  ASSERT_TRUE(::SetConsoleOutputCP(437));
  const DWORD mode = modeOf(console.handle());
  // A fresh row at the left margin for the bytes.
  DWORD written = 0;
  ::WriteFile(console.handle(), "\r\n", 2, &written, nullptr);
  const SHORT row = infoOf(console.handle()).dwCursorPosition.Y;
  {
    ConsoleOutputModes modes;
    WindowsConsoleTerminal terminal(console.handle());
    // Plain text, so that it shows whether or not the console draws sequences; a leading CAN
    // is left out, a console taking each write whole.
    terminal.setSignalRestoreBytes("\x18restored", "stopped");
    restoreConsoleAfterEnd();  // as when the window closes
    EXPECT_EQ(rowText(console.handle(), row, 8), L"restored");
    EXPECT_EQ(::GetConsoleOutputCP(), 437u);
    EXPECT_EQ(modeOf(console.handle()), mode);
    // Put back once: the end of the run after the cleanup leaves the console alone.
    ASSERT_TRUE(::SetConsoleOutputCP(850));
  }
  EXPECT_EQ(::GetConsoleOutputCP(), 850u);
  ::WriteFile(console.handle(), "\r\n", 2, &written, nullptr);
}

TEST(ConsoleOutputModesTest, TheRunsEndForgetsTheRestoreBytes) {
  ConsoleAsStandardOutput console;
  ASSERT_TRUE(console.open()) << "no console: run this inside a terminal";
  DWORD written = 0;
  ::WriteFile(console.handle(), "\r\n", 2, &written, nullptr);
  const SHORT row = infoOf(console.handle()).dwCursorPosition.Y;
  ConsoleOutputModes modes;
  WindowsConsoleTerminal terminal(console.handle());
  terminal.setSignalRestoreBytes("restored", "");
  terminal.restoreModes();  // the output has put the console tidy itself
  restoreConsoleAfterEnd();
  EXPECT_EQ(rowText(console.handle(), row, 8), std::wstring(8, L' '));
}

TEST(WindowsConsoleTerminalTest, SizeIsTheWindowsAndAResizeAsksForOneRedraw) {
  // A screen buffer of its own: its window can be changed without disturbing the pane.
  const HANDLE buffer =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(buffer, INVALID_HANDLE_VALUE) << "no console: run this inside a terminal";
  ASSERT_TRUE(::SetConsoleScreenBufferSize(buffer, {100, 300}));
  SMALL_RECT window = {0, 0, 79, 24};
  ASSERT_TRUE(::SetConsoleWindowInfo(buffer, TRUE, &window));

  WindowsConsoleTerminal terminal(buffer);
  EXPECT_EQ(terminal.size(), (TerminalSize{80, 25})) << "the window, not the 100 x 300 buffer";
  std::this_thread::sleep_for(
      std::chrono::milliseconds(WindowsConsoleTerminal::kResizeLookMilliseconds + 20));
  EXPECT_FALSE(terminal.takeRedrawRequest()) << "the size the last frame was drawn at";

  window = {0, 10, 59, 29};
  ASSERT_TRUE(::SetConsoleWindowInfo(buffer, TRUE, &window));
  std::this_thread::sleep_for(
      std::chrono::milliseconds(WindowsConsoleTerminal::kResizeLookMilliseconds + 20));
  EXPECT_TRUE(terminal.takeRedrawRequest());
  EXPECT_FALSE(terminal.takeRedrawRequest()) << "once";
  EXPECT_EQ(terminal.size(), (TerminalSize{60, 20}));

  // Seen by a frame first: no redraw asked for on top of it.
  window = {0, 0, 69, 21};
  ASSERT_TRUE(::SetConsoleWindowInfo(buffer, TRUE, &window));
  EXPECT_EQ(terminal.size(), (TerminalSize{70, 22}));
  std::this_thread::sleep_for(
      std::chrono::milliseconds(WindowsConsoleTerminal::kResizeLookMilliseconds + 20));
  EXPECT_FALSE(terminal.takeRedrawRequest());
  ::CloseHandle(buffer);
}

TEST(WindowsConsoleTerminalTest, ClockNeverGoesBack) {
  const HANDLE none = INVALID_HANDLE_VALUE;
  WindowsConsoleTerminal terminal(none);
  const std::int64_t first = terminal.nowMilliseconds();
  std::this_thread::sleep_for(30ms);
  const std::int64_t second = terminal.nowMilliseconds();
  EXPECT_GE(second - first, 25);
  EXPECT_EQ(terminal.size(), TerminalSize{}) << "a console that does not say: 80 x 25";
}

}  // namespace
}  // namespace veldir
