#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_file_system.h"

namespace veldir {
struct BoardSpec;
}

namespace veldir::testing {

/// Writes the board's files into files, as the board builder encodes them (buildBoardFiles),
/// and removes the files it leaves missing.
void loadBoard(MemoryFileSystem& files, const BoardSpec& board);

/// A board built by the board builder straight into memory (its files as buildBoardFiles
/// encodes them, its missing files left out), with a snapshot of every file taken right after,
/// so a test can show that a run changed none of them. BoardFolder is the same on disk.
class MemoryBoard : public MemoryFileSystem {
 public:
  /// Builds the board that the description describes (see tools/board_description.h).
  explicit MemoryBoard(std::string_view description);

  /// The files as they were when the board was built.
  const std::map<std::string, std::string>& written() const { return written_; }
  /// The names of the board's files that are not as they were built (changed, gone, or new),
  /// leaving out the named one: empty after a run that wrote nothing else.
  std::vector<std::string> changedFiles(const std::string& except = "") const;

 private:
  std::map<std::string, std::string> written_;
};

}  // namespace veldir::testing
