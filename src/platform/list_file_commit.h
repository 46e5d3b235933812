#pragma once

#include <string>

namespace veldir {

// The list file's commit point. Signals are held while the new list takes the old one's place
// (the rename, or the copy over a list kept in place); once it is there, a signal that would
// end the run (the user's interrupt included) no longer does: the handlers only note it, and
// the run finishes as a normal run does. The state is the process's, since a signal handler
// must reach it; the run reads it through FileSystem::listFileCommit.

/// What has become of the run's list file at its close.
struct ListFileCommit {
  /// The new list has taken the old one's place.
  bool inPlace = false;
  /// The first signal that came once it had, held over ("SIGTERM"; on Windows the console's
  /// event, "Ctrl-C"); empty for none.
  std::string lateSignal;
};

/// Starts afresh for a list file being opened: nothing of it is in place yet, and no signal
/// has been held over (a process may run more than once, as tests do).
void startListFileCommit() noexcept;

/// Notes that the new list is in place. Called with every signal held, right after the rename
/// or the copy that puts it there.
void markListFileInPlace() noexcept;

/// For a handler of a signal that ends the run (or of the interrupt): true once the list is in
/// place, the signal then noted (the first one kept) and to be ignored; false before that, when
/// it is to be acted on as ever. Async-signal-safe.
bool holdOverSignal(int signalNumber) noexcept;

/// What has been noted so far in this process.
ListFileCommit listFileCommitOfProcess();

/// The name of a held-over signal, as the report names it. (Each system's half,
/// list_file_commit-posix.cc and list_file_commit-win32.cc, holds the state above.)
std::string heldOverSignalName(int signalNumber);

}  // namespace veldir
