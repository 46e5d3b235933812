#pragma once

#include <string>
#include <vector>

#include "listing/run.h"

namespace veldir {

/// True when creating the list file would replace or become a file the run reads or writes
/// (the list file judged by the name its links lead to, ListFileProbe::listFileTarget):
/// status.dat, uploads.dat, verbose.dat, user.lst or a directory file that uploads.dat names,
/// whether it exists now (links followed) or would be read under that name once the list file
/// is created (as the board's names resolve: letter case, "\", 8.3, trailing dots and blanks,
/// drive folders; the list file's own name as the system takes it, system_names.h); one of the
/// prefiles; or the file behind standard output or standard error. Such a run must not create
/// it. uploads.dat is read quietly for this (a missing or damaged one names no directory file),
/// and Ctrl-C is checked at every base.
bool listFileWouldReplaceInput(const Run& run, const std::vector<std::string>& prefiles);

/// The same rule for the history kept with --history (a file the run writes too), named
/// history: true also when it is the list file, now or once either is made.
bool historyWouldReplaceInput(const Run& run, const std::string& history,
                              const std::vector<std::string>& prefiles);

/// True when the list file could never be put in place of what its name reaches (judged on the
/// name its links lead to, ListFileProbe::listFileNeverPutInPlace: a kernel pseudo file system, a
/// mount point of its own folder's device, an append-only or immutable file). Such a run is
/// refused at start-up, before anything is created or listed, rather than failing at the close.
bool listFileNeverPutInPlace(const Run& run);

}  // namespace veldir
