#pragma once

#include <string>
#include <vector>

#include "platform/list_file_commit.h"

namespace veldir {

/// The lines for standard error that tell what became of the list file once the new list was in
/// place (list_file_commit.h): the signal that came after that and ended nothing, and, for a run
/// whose exit code says it failed (a failure after the list was in place: the folder's flush, a
/// close, the screen's last write), that the new list stands all the same. None otherwise.
std::vector<std::string> commitLines(const ListFileCommit& commit, int exitCode,
                                     const std::string& listFileName);

}  // namespace veldir
