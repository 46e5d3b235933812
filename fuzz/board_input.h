#pragma once

// The input of the whole-run fuzz target: a board and a command line in one byte string, so
// that a mutation inside one file leaves the others where they are. Sections are separated by
// kSectionSeparator, in this order:
//
//   0  the arguments after the list file, one a line ("\n"), each as it stands up to a NUL
//      (a NUL ends an argument, as it does on a real command line), at most kMostArguments;
//      a line "@" and a byte c, then text, is the argument kArgumentTable[c - '0'] (or, for a
//      byte past the table, [c modulo its size]) followed by the text, so that every argument
//      veldir takes is a mutation away
//   1  status.dat: empty for none; else a flag byte and the data path field (its length byte
//      and characters) of a record that the board builder writes, flag bit 0 giving the size
//      column switch, bit 1 the points column switch; with bit 7 set, the bytes after the flag
//      byte are the whole file instead (a file too short, mostly).
//   2  data/uploads.dat      3  data/verbose.dat      4  pre.txt, the prefile
//   5..8  data/D0.dir to data/D3.dir
//   9  the settings of the run (run_settings.h): the clock, the environment, the names the
//      files have on disk and their rights, the list file's name, a list from before, a
//      failing disk, Ctrl-C, a failing standard output, repeated records
//
// A section that is exactly kMissingFile, and every section after the last one given, leaves
// its file out. Files are written only into the file system in memory of the run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_records.h"
#include "board_values.h"
#include "run_settings.h"

namespace veldir::fuzzing {

inline constexpr std::string_view kSectionSeparator = "~~~~";
inline constexpr std::string_view kMissingFile = "!";
inline constexpr std::size_t kMostArguments = 12;
inline constexpr std::size_t kMostArgumentLength = 300;

/// The files of the board, relative to the folder, in section order from section 1 on.
inline constexpr std::array<std::string_view, 8> kBoardFiles = {
    "status.dat",  "data/uploads.dat", "data/verbose.dat", "pre.txt",
    "data/D0.dir", "data/D1.dir",      "data/D2.dir",      "data/D3.dir"};

/// Every argument veldir reads as more than a prefile's name, or that a sysop may slip on: the
/// list forms, each option letter as "-" and "/" lead it (their values follow in the input),
/// the arguments veldir answers alone. A new argument is a line at the end here.
inline constexpr std::array<std::string_view, 27> kArgumentTable = {
    "--utf8", "--html", "--json", "-s", "-d",        "-o",     "-a",       "-v",         "-S",
    "-A",     "/s",     "/d",     "/o", "/a",        "/v",     "-a!",      "-u",         "-n",
    "-r",     "-x",     "--help", "/?", "--version", "--HTML", "--title=", "--history=", "--new="};

/// What an input stands for: the arguments (list file first; none for a run without any), each
/// file's bytes (none for a file left out) and the settings of the run.
struct BoardInput {
  std::vector<std::string> arguments;
  std::array<std::optional<std::string>, kBoardFiles.size()> files;
  RunSettings settings;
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

/// True for a command line that veldir answers without a list: --help, /? or --version alone.
inline bool answeredAlone(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 &&
         (arguments[0] == "--help" || arguments[0] == "/?" || arguments[0] == "--version");
}

/// The argument an arguments line stands for.
inline std::string argumentOf(std::string_view line) {
  if (line.size() >= 2 && line[0] == '@') {
    // "@0" is the first entry, "@1" the second, ...: a line added at the table's end leaves the
    // meaning of every input that names an entry so as it was.
    const auto c = static_cast<unsigned char>(line[1]);
    const std::size_t entry = c >= '0' && std::size_t{c} - '0' < kArgumentTable.size()
                                  ? std::size_t{c} - '0'
                                  : c % kArgumentTable.size();
    return std::string(kArgumentTable[entry]) + beforeNul(line.substr(2));
  }
  return beforeNul(line.substr(0, kMostArgumentLength));
}

/// The arguments an arguments section stands for, after the list file.
inline std::vector<std::string> argumentsOf(std::string_view section) {
  std::vector<std::string> arguments;
  while (!section.empty() && arguments.size() < kMostArguments) {
    const std::size_t end = section.find('\n');
    arguments.push_back(argumentOf(section.substr(0, end)));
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
  if (sections.size() > kBoardFiles.size() + 1) {
    board.settings = parseRunSettings(sections[kBoardFiles.size() + 1], kBoardFiles.size());
  }
  if (board.settings.listFile) {
    board.arguments = argumentsOf(sections[0]);
    board.arguments.insert(board.arguments.begin(), *board.settings.listFile);
  }
  for (std::size_t i = 0; i < kBoardFiles.size() && i + 1 < sections.size(); ++i) {
    const std::string_view section = sections[i + 1];
    if (section == kMissingFile) continue;
    board.files[i] = i == 0 ? statusFile(section) : std::optional<std::string>(section);
  }
  for (const Repeat& repeat : board.settings.repeats) {
    if (board.files[repeat.file]) applyRepeat(*board.files[repeat.file], repeat);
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

/// The input that stands for a board, its arguments after the list file and the text of its
/// settings section (none where it has none): the inverse of parseBoardInput.
inline std::string packBoardInput(const std::vector<std::string>& optionsAndPrefiles,
                                  const BoardInput& board, const std::string& settings = "") {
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
  if (!settings.empty()) input += std::string(kSectionSeparator) + settings;
  return input;
}

}  // namespace veldir::fuzzing
