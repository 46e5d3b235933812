#pragma once

#include <string>
#include <vector>

#include "listing/run.h"

namespace veldir {

/// True when the list file's name reaches a file the run reads: status.dat, uploads.dat,
/// verbose.dat, user.lst, a directory file that uploads.dat names, or one of the prefiles.
/// Creating the list file would truncate it, so such a run must not create it. uploads.dat is
/// read quietly for this: a missing or damaged one names no directory file.
bool listFileWouldReplaceInput(Run& run, const std::vector<std::string>& prefiles);

}  // namespace veldir
