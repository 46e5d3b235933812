/*
 * Fills an in-memory file system with a built board, and compares its files later with the copy
 * kept in written_.
 */
#include "support/memory_board.h"

#include "board_builder.h"
#include "support/changed_files.h"

namespace veldir::testing {

void loadBoard(MemoryFileSystem& files, const BoardSpec& board) {
  const BoardFiles built = buildBoardFiles(board);
  for (const BoardFile& file : built.files)
    files.writeFile(file.path, file.bytes);
  for (const std::string& missing : built.missing)
    files.remove(missing);
}

MemoryBoard::MemoryBoard(std::string_view description) {
  loadBoard(*this, parseBoardDescription(description));
  written_ = files();
}

std::vector<std::string> MemoryBoard::changedFiles(const std::string& except) const {
  // Qualified, as the member of the same name would hide the free function.
  return testing::changedFiles(written_, files(), except);
}

}  // namespace veldir::testing
