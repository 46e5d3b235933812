#pragma once

// The board builder: writes a board's data files from plain values (board_values.h), from a
// readable description (board_description.h), or as a big synthetic board
// (synthetic_board.h). The one place that knows the byte layouts for writing.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_description.h"
#include "board_records.h"
#include "board_values.h"
#include "synthetic_board.h"

namespace veldir {

/// One file of a board: its path relative to the board folder ("/" separators) and its bytes.
struct BoardFile {
  std::string path;
  std::string bytes;
};

/// The files of a board after its damage, and the paths it leaves missing (a base without its
/// directory file, a removed file, the old name of a renamed one).
struct BoardFiles {
  std::vector<BoardFile> files;
  std::vector<std::string> missing;
};

/// A board that cannot be built: a damage that names no file of the board (damageIndex says
/// which), or two bases that both write one directory file.
class BoardBuildError : public std::invalid_argument {
 public:
  BoardBuildError(const std::string& message, std::optional<std::size_t> damageIndex)
      : std::invalid_argument(message), damageIndex_(damageIndex) {}
  std::optional<std::size_t> damageIndex() const { return damageIndex_; }

 private:
  std::optional<std::size_t> damageIndex_;
};

/// Encodes every file of the board in memory (status.dat, uploads.dat, verbose.dat, then the
/// directory files in base order) and applies the damage. Throws BoardBuildError.
BoardFiles buildBoardFiles(const BoardSpec& board);

/// Writes the board into folder (created as needed, with the folders below it): each file at
/// folder + "/" + its path; a missing file that is there from before is deleted. Returns the
/// written files' paths (folder + "/" + path), in the order of buildBoardFiles. Throws
/// BoardBuildError, or std::runtime_error when a file cannot be written.
std::vector<std::string> writeBoard(const BoardSpec& board, const std::string& folder);

}  // namespace veldir
