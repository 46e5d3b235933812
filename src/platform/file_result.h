#pragma once

namespace veldir {

// The failure codes of file operations, as the runtime failure report shows them.
// 0 is success; a record read that comes back short is 100; a write that comes back short or
// fails for lack of space is 101; anything else is the operating system's error number.

inline constexpr int kFileOk = 0;
inline constexpr int kShortRead = 100;
inline constexpr int kShortWrite = 101;

/// The failure code for a failed write with the given system error number (errno, or on
/// Windows the system error code): 101 when the write failed for lack of space, else the number.
int writeFailureCode(int error);

}  // namespace veldir
