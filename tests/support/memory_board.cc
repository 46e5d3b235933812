#include "support/memory_board.h"

#include "board_builder.h"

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
  const std::map<std::string, std::string> now = files();
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : written_) {
    const auto found = now.find(name);
    if (name != except && (found == now.end() || found->second != bytes)) changed.push_back(name);
  }
  for (const auto& [name, bytes] : now) {
    if (name != except && written_.count(name) == 0) changed.push_back(name);
  }
  return changed;
}

}  // namespace veldir::testing
