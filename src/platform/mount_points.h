#pragma once

// The mount points of this process's mount table (Linux: /proc/self/mountinfo), for telling
// whether anything is mounted on an entry of a folder. POSIX builds only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// The mount points that a mount table in the form of /proc/self/mountinfo names, one a line in
/// its fifth field, with the table's octal escapes (\040 for a blank, \011, \012, \134) undone.
/// A line with fewer fields names none.
std::vector<std::string> mountPointsIn(std::string_view table);

/// True when something is mounted on an entry of the open folder fd, as the process reaches it,
/// and when that cannot be told (no mount table, a folder whose name the system does not give):
/// a caller never takes a folder for free of mounts on a guess. Only the folder's own name and
/// the table are read; no other folder is looked at.
bool mountedInFolder(int fd);

/// Whether something is mounted on the entry leaf of the open folder, as the process reaches
/// it; none where that cannot be told (no mount table, a folder whose name the system does not
/// give, a leaf that is not one entry's name).
std::optional<bool> mountedOnEntry(int folder, std::string_view leaf);

}  // namespace veldir
