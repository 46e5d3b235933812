#pragma once

// Standard output on a terminal, written so that the program never waits on the terminal past
// the user's interrupt. POSIX builds only (terminal_sink-posix.cc).

#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/byte_sink.h"
#include "platform/interrupt.h"

namespace veldir {

/// The live screen's sink. The bytes go through a second descriptor of the terminal, opened
/// non-blocking (the first is shared with the shell, whose mode must not change), and while the
/// terminal takes none (output held, a terminal that stopped reading) the write waits in short
/// polls, looking at the interrupt, which a blocked write would never see. Once the interrupt is
/// requested, a write waits kPatienceMilliseconds more for the terminal to take a byte;
/// past that it leaves the rest out (kBytesLeftOut), and from then on every write does the same
/// after kAfterLeftOutMilliseconds without a byte taken: the end of an interrupted run ("^C",
/// the last frame) is then not held up by a terminal that does not read. A terminal that takes the bytes gets
/// them all, interrupt or not. Where no second descriptor can be opened, it writes as FdSink.
/// Writes may come from any thread, one at a time (the terminal output's lock).
class TerminalSink : public ByteSink {
 public:
  /// How long a write after the interrupt waits for the terminal to take a byte.
  static constexpr std::int64_t kPatienceMilliseconds = 200;
  /// How long each write waits for it once one has left bytes out.
  static constexpr std::int64_t kAfterLeftOutMilliseconds = 20;

  TerminalSink(int fd, const Interrupt& interrupt);
  ~TerminalSink() override;
  TerminalSink(const TerminalSink&) = delete;
  TerminalSink& operator=(const TerminalSink&) = delete;

  int write(std::string_view bytes) override;

 private:
  FdSink blocking_;
  int nonBlocking_ = -1;
  const Interrupt& interrupt_;
  std::atomic<bool> impatient_{false};  // a write has left bytes out
};

}  // namespace veldir
