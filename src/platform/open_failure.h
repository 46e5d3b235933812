#pragma once

namespace veldir {

/// What the failure code of an open says, on the system's own error numbers: the file is not
/// there, it may not be had (its rights, a read-only medium, a program running it), another
/// program has it open and shuts others out, its name cannot reach anything (too long, a loop of
/// links), or something else failed.
enum class OpenFailure {
  kNone,
  kMissing,
  kNotFolder,
  kNotAllowed,
  kReadOnlyMedium,
  kInUse,     ///< a program being run from it (POSIX's ETXTBSY)
  kHeldOpen,  ///< open in another program that shares it with no one (Windows' sharing and lock
              ///< violations)
  kBadName,
  kOther
};

/// The kind of an open's failure code (0 is kNone): errno values on POSIX systems
/// (open_failure-posix.cc), system error codes on Windows (open_failure-win32.cc).
OpenFailure openFailureOf(int error);

/// True when a failure code of an open or a folder listing is the system's own (no file
/// descriptor left, no memory, an I/O error): it tells nothing of the board, and the run ends on
/// it with its runtime failure report.
inline bool failsForTheSystem(int error) {
  return openFailureOf(error) == OpenFailure::kOther;
}

/// True when a failure code of an open says the process or the system has no file descriptor
/// (handle) left: a file given up lets the open be tried again.
bool outOfDescriptors(int error);

}  // namespace veldir
