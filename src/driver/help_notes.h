#pragma once

#include "screen/console.h"

namespace veldir {

/// Writes what --help adds below the usage screen, in plain text: what the usage screen does not
/// say of this program (the list file first, several prefiles, the caller without options, the
/// options that change nothing, the full paths that are prefiles), the exit codes, the
/// environment variables it reads, and where to look when a base or a file is missing.
void writeHelpNotes(Console& console);

/// The answer to "--help" or "/?": the usage screen, then the notes, and the run ends with exit
/// code 0.
[[noreturn]] void showHelp(Console& console);

}  // namespace veldir
