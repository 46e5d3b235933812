#pragma once

// A file's inode flags (chattr) for tests of files that only take appends or are immutable.
// POSIX systems with FS_IOC_GETFLAGS (inode_flags-posix.cc).

#include <string>

namespace veldir::testing {

/// Sets (on) or clears an inode flag of the file or folder at path (FS_APPEND_FL,
/// FS_IMMUTABLE_FL, ...); false where the file system or the user may not (not root, a file
/// system without inode flags), for the test to say it skips.
bool changeInodeFlag(const std::string& path, int flag, bool on);

}  // namespace veldir::testing
