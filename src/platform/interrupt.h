#pragma once

#include "base/run_end.h"

namespace veldir {

/// The user's interrupt (SIGINT, the terminal's Ctrl-C), one object per run, reached through the
/// platform (Platform::interrupt; the console and the machine's files hold the same one).
/// Console output, prefile lines, bases, entries and the guard look at it. Abstract so tests
/// raise it by hand: SignalInterrupt is the real one, ManualInterrupt the test's.
class Interrupt {
 public:
  virtual ~Interrupt() = default;
  virtual bool requested() const = 0;
  /// Forgets a request (the entry does so before it writes "^C").
  virtual void clear() = 0;
  /// Ends the run (throws Interrupted) when the interrupt is requested.
  void check() const {
    if (requested()) throw Interrupted{};
  }
};

/// An interrupt raised only by a call to request(): the one a console or a file system has when
/// it is given none (never raised then), and the one tests raise at a chosen point.
class ManualInterrupt final : public Interrupt {
 public:
  void request() { requested_ = true; }
  bool requested() const override { return requested_; }
  void clear() override { requested_ = false; }

 private:
  bool requested_ = false;
};

/// SIGINT's interrupt (interrupt-posix.cc); on Windows, the console's Ctrl-C and Ctrl-Break
/// (interrupt-win32.cc). The handler only sets a flag, the program's one mutable global; this
/// object reads and clears it. Once the new list file is in place the handler sets nothing and
/// only notes the interrupt (list_file_commit.h): there is nothing left to interrupt.
class SignalInterrupt final : public Interrupt {
 public:
  /// Installs the SIGINT handler without SA_RESTART, so a blocked read or open returns; a SIGINT
  /// found ignored stays ignored.
  void install();
  /// Has the interrupt's handler (SIGINT's; the console's Ctrl-C and Ctrl-Break on Windows) call
  /// hook each time, right after it sets the flag; hook must be async-signal-safe. The terminal
  /// sets one (installTerminalSignalHandlers), so that output held with Ctrl-S goes on, as it
  /// does for a Ctrl-C typed there. Null for none.
  static void setRequestHook(void (*hook)() noexcept);
  bool requested() const override;
  void clear() override;
};

}  // namespace veldir
