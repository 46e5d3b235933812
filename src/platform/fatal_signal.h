#pragma once

#include <cstddef>

namespace veldir {

// What happens when a signal ends the program. One handler serves every catchable signal whose
// default action ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ, an
// abort, a fault, ...): it runs the cleanups registered here, each once, in the order they were
// registered, then puts back the signal's default action and raises it again, so that the
// process ends by that very signal (the parent sees it, a core is dumped where it dumps one).
//
// Left out: SIGINT, which only asks the run to end (platform/interrupt.h); SIGPIPE, which the
// program ignores so that a failed write comes back as EPIPE; and every signal found ignored at
// start-up (under nohup, or in a script's background job), which stays ignored.
//
// Once the run's new list file is in place (list_file_commit.h), a signal that is no fault (all
// but SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS) no longer ends the process: the
// handler notes it and returns, and the run finishes as a normal run does.
//
// The handler blocks every other signal while it runs and runs the cleanups once even when two
// signals come together. It is used whether or not standard output is a terminal: the terminal
// registers its restore when it is one (screen/terminal.h), and anything else the program must
// undo before it goes (a temporary file to remove) registers its own.

/// A cleanup for the moment a signal ends the process. It runs inside a signal handler, maybe
/// in the middle of any other code of the program: it must be async-signal-safe (no memory
/// allocation, no lock, no stdio; write, tcsetattr, unlink and the like), must never block, and
/// may only read state that is complete whenever a signal can arrive (values the program
/// publishes through volatile sig_atomic_t or lock-free atomics).
using FatalSignalCleanup = void (*)() noexcept;

/// How many cleanups can be registered; the list is fixed, so that a handler never allocates.
inline constexpr std::size_t kMostFatalSignalCleanups = 8;

/// Registers cleanup to run when a signal ends the process. A cleanup registered twice runs
/// once. Past kMostFatalSignalCleanups, throws std::length_error. Call it from the main thread;
/// it may be called before or after installFatalSignalHandlers.
void addFatalSignalCleanup(FatalSignalCleanup cleanup);

/// Installs the handler on every signal it serves, except those found ignored. Call it once at
/// start-up, before anything that needs cleaning up exists.
void installFatalSignalHandlers();

/// True when the signal's disposition is SIG_IGN: one the program found ignored keeps it.
bool signalIgnored(int signalNumber);

}  // namespace veldir
