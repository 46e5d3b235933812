#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/fatal_signal.h"
#include "screen/windows_console.h"

namespace veldir {

namespace {

/// Bytes for the cleanup to write, in two slots, the one in use named by current, so that the
/// cleanup never reads a slot that is being filled.
struct RestoreBytes {
  char bytes[2][64] = {};
  std::atomic<std::size_t> length[2] = {0, 0};
  std::atomic<int> current{0};

  void set(std::string_view text) {
    const int slot = 1 - current.load();
    const std::size_t size = std::min<std::size_t>(text.size(), sizeof bytes[0]);
    std::memcpy(bytes[slot], text.data(), size);
    length[slot].store(size);
    current.store(slot);
  }
};

/// What the cleanup needs to put the console back; a cleanup reaches only globals. Written by
/// the main thread before the cleanup can need it, read by whichever thread ends the process.
struct ConsoleRestore {
  std::atomic<HANDLE> output{nullptr};
  std::atomic<DWORD> mode{0};
  std::atomic<UINT> codePage{0};
  /// Set while the modes above are the ones to put back; cleared by the one that puts them back.
  std::atomic<bool> haveModes{false};
  RestoreBytes onEnd;
};

ConsoleRestore consoleRestore;

/// Puts back the mode and the code page, once, whoever comes first.
void putBackModes() noexcept {
  if (!consoleRestore.haveModes.exchange(false)) return;
  const HANDLE output = consoleRestore.output.load();
  ::SetConsoleMode(output, consoleRestore.mode.load());
  ::SetConsoleOutputCP(consoleRestore.codePage.load());
}

/// True when the console draws escape sequences instead of showing them as text: a console
/// can take ENABLE_VIRTUAL_TERMINAL_PROCESSING and still print every byte (Wine's does). Writes
/// a sequence that changes nothing where it is drawn (the cursor saved and restored) and looks
/// whether the cursor moved; where it did, the cells it wrote and the cursor are put back.
bool drawsEscapeSequences(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO before{};
  if (!::GetConsoleScreenBufferInfo(output, &before)) return false;
  constexpr char kProbe[] =
      "\x1b"
      "7\x1b"
      "8";
  constexpr SHORT kProbeCells = sizeof kProbe - 1;
  const COORD at = before.dwCursorPosition;
  SMALL_RECT region = {
      at.X, at.Y, static_cast<SHORT>(std::min<int>(at.X + kProbeCells - 1, before.dwSize.X - 1)),
      at.Y};
  CHAR_INFO saved[kProbeCells] = {};
  const bool read = ::ReadConsoleOutputW(output, saved, {kProbeCells, 1}, {0, 0}, &region) != 0;
  DWORD written = 0;
  if (!::WriteFile(output, kProbe, kProbeCells, &written, nullptr)) return false;
  CONSOLE_SCREEN_BUFFER_INFO after{};
  if (!::GetConsoleScreenBufferInfo(output, &after)) return false;
  if (after.dwCursorPosition.X == at.X && after.dwCursorPosition.Y == at.Y) return true;
  if (read) ::WriteConsoleOutputW(output, saved, {kProbeCells, 1}, {0, 0}, &region);
  ::SetConsoleCursorPosition(output, at);
  return false;
}

}  // namespace

ConsoleOutputModes::ConsoleOutputModes() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !::GetConsoleMode(output, &mode)) {
    return;
  }
  console_ = true;
  addFatalSignalCleanup(restoreConsoleAfterEnd);
  consoleRestore.output.store(output);
  consoleRestore.mode.store(mode);
  consoleRestore.codePage.store(::GetConsoleOutputCP());
  consoleRestore.haveModes.store(true);
  ::SetConsoleOutputCP(CP_UTF8);
  // A console older than virtual terminal processing refuses the mode, and one may take it and
  // draw nothing: the run then shows the transcript, with the mode as it was.
  const bool taken = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                     ::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  virtualTerminal_ = taken && drawsEscapeSequences(output);
  if (taken && !virtualTerminal_) ::SetConsoleMode(output, mode);
}

ConsoleOutputModes::~ConsoleOutputModes() {
  consoleRestore.onEnd.set("");
  putBackModes();
}

WindowsConsoleTerminal::WindowsConsoleTerminal(HANDLE output)
    : output_(output), seen_(windowSize()), lastLook_(::GetTickCount64()) {}

WindowsConsoleTerminal::~WindowsConsoleTerminal() {
  consoleRestore.onEnd.set("");
}

TerminalSize WindowsConsoleTerminal::windowSize() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return {};
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return {};
  return {columns, rows};
}

TerminalSize WindowsConsoleTerminal::size() {
  seen_ = windowSize();
  return seen_;
}

std::int64_t WindowsConsoleTerminal::nowMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void WindowsConsoleTerminal::restoreModes() {
  consoleRestore.onEnd.set("");
}

void WindowsConsoleTerminal::setSignalRestoreBytes(std::string_view onEnd, std::string_view) {
  // A console takes each write whole, so the cleanup's write never lands inside a sequence of
  // the frame's: the CAN that would cancel one is left out.
  if (onEnd.starts_with('\x18')) onEnd.remove_prefix(1);
  consoleRestore.onEnd.set(onEnd);
}

bool WindowsConsoleTerminal::takeRedrawRequest() {
  // GetTickCount64 reads a counter the system keeps in memory: cheap enough for every console
  // call, which a look at the window's size is not.
  const std::uint64_t now = ::GetTickCount64();
  if (now - lastLook_ < kResizeLookMilliseconds) return false;
  lastLook_ = now;
  const TerminalSize window = windowSize();
  if (window == seen_) return false;
  seen_ = window;
  return true;
}

void restoreConsoleAfterEnd() noexcept {
  const HANDLE output = consoleRestore.output.load();
  if (output != nullptr && consoleRestore.haveModes.load()) {
    const int slot = consoleRestore.onEnd.current.load();
    const auto length = static_cast<DWORD>(consoleRestore.onEnd.length[slot].load());
    DWORD written = 0;
    if (length > 0)
      ::WriteFile(output, consoleRestore.onEnd.bytes[slot], length, &written, nullptr);
  }
  putBackModes();
}

}  // namespace veldir
