#pragma once

#include <map>
#include <string>
#include <vector>

namespace veldir::testing {

/// The names of a board's files that are not as they were written (changed or gone, then new
/// ones, each in name order), the named one left out: empty after a run that wrote nothing
/// else. written and now map each file's relative name to its bytes. BoardFolder and MemoryBoard
/// tell it of their files.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& written,
                                      const std::map<std::string, std::string>& now,
                                      const std::string& except);

}  // namespace veldir::testing
