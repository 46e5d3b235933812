#pragma once

// The input of the whole-run fuzz target: a board and a command line in one byte string, so
// that a mutation inside one file leaves the others where they are. Sections are separated by
// kSectionSeparator, in this order:
//
//   0  the arguments after the list file, one a line ("\n"): a line that begins with "-" or
//      "/" and has two characters or more is an option as it stands; any other line names the
//      prefile. The list file is always FILES.TXT.
//   1  status.dat: empty for none; else a flag byte and the data path field (its length byte
//      and characters) of a record that the board builder writes, flag bit 0 giving the size
//      column switch, bit 1 the points column switch; with bit 7 set, the bytes after the flag
//      byte are the whole file instead (a file too short, mostly).
//   2  data/uploads.dat      3  data/verbose.dat      4  pre.txt, the prefile
//   5..8  data/D0.dir to data/D3.dir
//
// A section that is exactly kMissingFile, and every section after the last one given, leaves
// its file out. Every name is fixed, so whatever the input, files are written only inside the
// folder the target works in; boards for it name their directory files D0 to D3 under the data
// path "data/".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_records.h"
#include "board_values.h"

namespace veldir::fuzzing {

inline constexpr std::string_view kSectionSeparator = "~~~~";
inline constexpr std::string_view kMissingFile = "!";
inline constexpr std::size_t kMostArguments = 8;
inline constexpr std::size_t kMostArgumentLength = 300;

/// The files of the board, relative to the folder, in section order from section 1 on.
inline constexpr std::array<std::string_view, 8> kBoardFiles = {
    "status.dat",  "data/uploads.dat", "data/verbose.dat", "pre.txt",
    "data/D0.dir", "data/D1.dir",      "data/D2.dir",      "data/D3.dir"};

/// What an input stands for: the arguments (list file first) and each file's bytes, none for a
/// file left out.
struct BoardInput {
  std::vector<std::string> arguments;
  std::array<std::optional<std::string>, kBoardFiles.size()> files;
};

/// The status.dat a status section stands for, written by the board builder.
inline std::optional<std::string> statusFile(std::string_view section) {
  if (section.empty()) return std::nullopt;
  const auto flags = static_cast<unsigned char>(section[0]);
  const std::string_view rest = section.substr(1);
  if ((flags & 0x80) != 0) return std::string(rest);
  BoardSpec board;
  if (!rest.empty()) {
    board.dataPathLength = static_cast<std::uint8_t>(rest[0]);
    board.dataPath = std::string(rest.substr(1, BoardSpec::kDataPathCapacity));
  }
  board.sizeColumnFlag = (flags & 1) != 0 ? 1 : 0;
  board.pointsColumnFlag = (flags & 2) != 0 ? 1 : 0;
  return encodeStatusRecord(board);
}

/// The arguments an arguments section stands for.
inline std::vector<std::string> argumentsOf(std::string_view section) {
  std::vector<std::string> arguments = {"FILES.TXT"};
  while (!section.empty() && arguments.size() <= kMostArguments) {
    const std::size_t end = section.find('\n');
    const std::string_view line = section.substr(0, end);
    const bool option = line.size() >= 2 && (line[0] == '-' || line[0] == '/');
    arguments.emplace_back(option ? line.substr(0, kMostArgumentLength) : "pre.txt");
    if (end == std::string_view::npos) break;
    section.remove_prefix(end + 1);
  }
  return arguments;
}

inline BoardInput parseBoardInput(std::string_view input) {
  std::vector<std::string_view> sections;
  for (;;) {
    const std::size_t end = input.find(kSectionSeparator);
    sections.push_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kSectionSeparator.size());
  }
  BoardInput board;
  board.arguments = argumentsOf(sections[0]);
  for (std::size_t i = 0; i < kBoardFiles.size() && i + 1 < sections.size(); ++i) {
    const std::string_view section = sections[i + 1];
    if (section == kMissingFile) continue;
    board.files[i] = i == 0 ? statusFile(section) : std::optional<std::string>(section);
  }
  return board;
}

/// The status section that stands for a status.dat: the compact form (the flags that give the
/// file, then its data path field, the length byte and the characters it counts) where one
/// gives the file, else the raw form.
inline std::string statusSection(const std::string& file) {
  if (!file.empty()) {
    const std::string field = file.substr(0, 1 + std::size_t{static_cast<unsigned char>(file[0])});
    for (char flags = 0; flags < 4; ++flags) {
      const std::string compact = flags + field;
      if (statusFile(compact) == file) return compact;
    }
  }
  return '\x80' + file;
}

/// The input that stands for a board: the inverse of parseBoardInput.
inline std::string packBoardInput(const std::vector<std::string>& optionsAndPrefiles,
                                  const BoardInput& board) {
  std::string input;
  for (std::size_t i = 0; i < optionsAndPrefiles.size(); ++i) {
    if (i > 0) input += '\n';
    input += optionsAndPrefiles[i];
  }
  for (std::size_t i = 0; i < kBoardFiles.size(); ++i) {
    input += kSectionSeparator;
    const auto& file = board.files[i];
    if (!file) {
      input += kMissingFile;
    } else {
      input += i == 0 ? statusSection(*file) : *file;
    }
  }
  return input;
}

}  // namespace veldir::fuzzing
