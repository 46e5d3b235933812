/*
 * Writes a described board to disk and keeps its files' bytes, which a later walk of the folder is
 * compared with.
 */
#include "support/board_folder.h"

#include <filesystem>

#include "board_builder.h"
#include "support/changed_files.h"

namespace veldir::testing {

BoardFolder::BoardFolder(std::string_view description) {
  writeBoard(parseBoardDescription(description), path());
  written_ = files();
}

std::map<std::string, std::string> BoardFolder::files(const std::string& except) const {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path())) {
    // Folders and FIFOs are skipped, so adding one does not count as a change.
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), path()).string();
    if (name != except) found[name] = readFile(name);
  }
  return found;
}

std::vector<std::string> BoardFolder::changedFiles(const std::string& except) const {
  // The snapshot may still hold the excepted file, which would count as gone if its name were not
  // passed on.
  return testing::changedFiles(written_, files(except), except);
}

}  // namespace veldir::testing
