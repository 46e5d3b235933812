#pragma once

namespace veldir {

// The user interrupt (SIGINT, the terminal's Ctrl-C). The signal handler only sets a flag, the
// program's one mutable global; console output, prefile lines, bases and entries look at it.

/// Sets the flag; safe to call from a signal handler.
void requestInterrupt();
/// Clears the flag (the entry does so before it writes "^C", and tests between runs).
void clearInterrupt();
bool interruptRequested();
/// Ends the run (throws Interrupted) when the flag is set.
void checkInterrupt();
/// Installs the SIGINT handler without SA_RESTART, so a blocked read or open returns; a SIGINT
/// found ignored stays ignored.
void installInterruptHandler();

}  // namespace veldir
