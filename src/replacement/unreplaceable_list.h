#pragma once

// The list files that no run could ever put in place, told before anything is listed: a run on
// one would write the whole list and then fail at the close, or write into the kernel. POSIX
// builds only (unreplaceable_list-posix.cc).

#include <string>

namespace veldir {

/// Why the list file at a name could never take the place of what is there.
enum class Unreplaceable {
  kNo,  // it can, or that cannot be told
  /// The file the name finally opens (links followed, a pipe's /dev/fd/N by what it opens), or
  /// the folder of a name that reaches nothing yet, is on a kernel pseudo file system (proc,
  /// sysfs, cgroup, cgroup2, debugfs, tracefs, securityfs, configfs, efivarfs, bpf, pstore):
  /// writing there sets what the kernel reads, never a list.
  kPseudoFileSystem,
  /// A regular file with no other link, mounted on its entry from its folder's own device: it
  /// would be renamed over, and nothing can be renamed over a mount point (EBUSY).
  kMountedFromItsFoldersDevice,
  /// A regular file whose own inode flags make it append-only or immutable (chattr +a, +i):
  /// it can be neither replaced nor cut to the new list's length.
  kAppendOnlyOrImmutable,
};

/// What keeps a list file at path (the name the list is written under, links at its end
/// followed) from ever being put in place. Only looks: statfs, statx, the mount table, and
/// FS_IOC_GETFLAGS on the regular file opened for reading (which drives nothing).
Unreplaceable unreplaceableListFile(const std::string& path);

}  // namespace veldir
