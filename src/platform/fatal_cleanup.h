#pragma once

namespace veldir {

/// Runs the cleanups registered with addFatalSignalCleanup (platform/fatal_signal.h), once, in
/// their order, however many ends come together. On Windows, where no signal ends the process,
/// the console's close, log-off and shut-down events and an unhandled fault call it
/// (fatal_signal-win32.cc, interrupt-win32.cc).
void runFatalCleanups() noexcept;

}  // namespace veldir
