#pragma once

#include <string>

#include "names/board_names.h"

namespace veldir {

/// A name as the report shows it resolved (in the file system's form): the entry each component
/// reached, in the entry's own letter case, then the components that did not resolve as formed,
/// with one separator between them. On POSIX systems that is the resolver's own name to open
/// ("/" its only separator). On Windows the resolver keeps a folder as formed wherever the
/// system finds it in any letter case, and joins with "/" after a drive folder written with "\",
/// so the name is put together from the entries, with "\" throughout where the formed name
/// holds one, else "/" (so "data/MAIN.dir" reads as on Linux).
std::string shownResolvedName(const std::string& formed, const NameResolution& resolution);

/// The folder that a name's resolved components lead to, shown the same way: where a component
/// is missing, the folder it was looked for in ("" for the current directory).
std::string shownResolvedFolder(const std::string& formed, const NameResolution& resolution);

}  // namespace veldir
