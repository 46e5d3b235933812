#pragma once

#include <optional>
#include <string>

#include "console/file_system.h"

namespace veldir {

/// Resolves a name formed from the board's data the way the board's DOS-style platform does:
/// "\" separates directories as "/" does, an empty component is skipped, a component with no
/// exact match matches the first entry (in byte order) equal to it without regard to ASCII letter
/// case, and failing that, a component longer than 8.3 is tried cut to 8.3. Returns the name to
/// open, or none when the name can open nothing (it holds byte 0). A name that matches nothing
/// comes back as it best resolved, so that opening it fails as for a missing file.
std::optional<std::string> resolveBoardPath(FileSystem& files, const std::string& formed);

/// The name as formed, "\" made "/" and empty components dropped: what resolveBoardPath gives
/// back whenever that name exists, looked up by nothing. None when it holds byte 0. A caller
/// that opens or identifies this name first and resolves only when that fails reaches the same
/// file as one that resolves first, without the lookup.
std::optional<std::string> exactBoardPath(const std::string& formed);

}  // namespace veldir
