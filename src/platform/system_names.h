#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veldir {

// Names typed for files (the list file) as the system that runs veldir resolves them: where a
// file created under a name lies, and which names of one folder reach the same entry. The POSIX
// half is system_names-posix.cc, the Windows half system_names-win32.cc.

/// Where creating a file under a name puts it: the folder to ask the system about (a name the
/// system resolves itself) and the entry's name in that folder, as the system will make it.
struct SystemPlace {
  std::string folder;
  std::string leaf;
};

/// The place of a typed name, split the system's way. POSIX: at the last "/", the leaf as it
/// stands. Windows: at the last "/" or "\" (after a drive's "C:", so that "C:name" lies in the
/// drive's current folder), the leaf cut at a ":" (what follows names a stream of that file) and
/// without the dots and blanks at its end, which the system drops; a name in the "\\?\" form is
/// taken as it stands, split at "\" only. None for a name that makes no entry of a folder: one
/// that ends in a separator, whose leaf is "." or "..", of which nothing is left, or a name of
/// the device space ("\\.\").
std::optional<SystemPlace> systemPlaceOf(std::string_view name);

/// True when two entry names of one folder reach the same entry: the same bytes on POSIX
/// systems; on Windows the same but for letter case, folded as the file system folds it (every
/// letter, not ASCII only).
bool sameSystemEntry(std::string_view a, std::string_view b);

}  // namespace veldir
