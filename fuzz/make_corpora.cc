// Writes the seed corpora of the records, text_reader, whole_run and list_forms fuzz targets with
// the board builder: fuzz/corpus/<target>/NN, a few dozen small files each. Run it after changing a
// record layout or the whole-run input: build-fuzz/fuzz/make_corpora fuzz/corpus

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "board_builder.h"
#include "board_input.h"

namespace veldir {
namespace {

namespace fs = std::filesystem;

/// Replaces folder's seeds with the given ones, named 01, 02, ...
void writeSeeds(const fs::path& folder, const std::vector<std::string>& seeds) {
  // The whole folder goes first, so a shorter list leaves no old seed behind; anything else kept
  // there, such as inputs added by hand, is deleted too.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%02zu", i + 1);
    std::ofstream(folder / name, std::ios::binary) << seeds[i];
  }
}

std::vector<std::string> recordSeeds() {
  std::vector<std::string> seeds;
  const auto add = [&](char decoder, const std::string& record) {
    // The records target takes the first byte modulo 4 to choose its decoder: 0 for a base, 1 for
    // a directory header or entry, 2 for an extended description, 3 for the status record.
    seeds.push_back(decoder + record);
  };
  // The literal is split after \x03 because a hex escape takes every hex digit that follows, and
  // the 1 would become part of it.
  add('\0', encodeBaseRecord({.name = "\x03"
                                      "1General",
                              .fileName = "GENERAL"}));
  add('\0', encodeBaseRecord({.name = "Staff",
                              .fileName = "Data\\STAFF",
                              .flags = 1,
                              .accessCondition = "S90|(FA&!T30)"}));
  add('\0', encodeBaseRecord({.name = std::string(40, 'N'),
                              .fileName = std::string(121, 'F'),
                              .accessCondition = std::string(72, 'S')}));
  // Length bytes larger than the fields, 255 for a 40-character name and 200 for a 121-character
  // file name, which the decoder must cut.
  add('\0', encodeBaseRecord({.name = "Long",
                              .fileName = "L",
                              .nameLength = 255,
                              .fileNameLength = 200,
                              .accessConditionLength = 73}));
  // A header goes to the entry decoder as well, because its count lies where an entry keeps its
  // blocks.
  add('\1', encodeDirectoryHeader(3));
  add('\1', encodeDirectoryHeader(-1));
  add('\1', encodeEntryRecord({.fileName = "ALPHA   .ZIP",
                               .description = "First file",
                               .filePoints = 5,
                               .blocks = 100}));
  add('\1', encodeEntryRecord({.fileName = "BETA.ARC",
                               .description = "Offline",
                               .blocks = -32768,
                               .verboseIndex = 7,
                               .flags = 7}));
  add('\1', encodeEntryRecord({.fileName = "X",
                               .description = "Y",
                               .verboseIndex = -7,
                               .fileNameLength = 255,
                               .descriptionLength = 61}));
  add('\2', encodeVerboseRecord({.lines = {"Line one", "Line two", "", "four"}}));
  add('\2', encodeVerboseRecord({.lines = {std::string(50, 'E'), "b", "c", "d"},
                                 .lineLengths = {255, std::nullopt, std::nullopt, 51}}));
  // Sixteen bytes hold the length byte and the 12 characters of the path; the target fills the
  // rest of the record with zeros, so the seed stays small.
  add('\3', encodeStatusRecord({.dataPath = "C:\\BBS\\DATA\\"}).substr(0, 16));
  add('\3', encodeStatusRecord({.dataPath = "data/", .sizeColumnFlag = 1}));
  return seeds;
}

// Literals that begin with a zero byte need their length given, 26 and 6 here, since a plain C
// string would end at once. "before\x1A" is split from "after" because a and f are hex digits.
std::vector<std::string> textSeeds() {
  return {
      std::string("\0First line\r\nSecond line\r\n", 26),
      "\x01"
      "one\rtwo\r\nthree",
      "\x07"
      "unix\nlines\nonly\n",
      "\x03"
      "before\x1A"
      "after",
      "\x10" + std::string(300, 'L') + "\r\nshort\r\n",
      std::string("\0\r\n\r\n\r", 6),
      "\x02"
      "\x1A",
      "\x05"
      "tab\there\r\n\xC4\xC4\xC4\r\nend",
  };
}

/// The whole-run input of a board description with the given arguments and prefile.
std::string wholeRunSeed(const std::string& description, const std::vector<std::string>& arguments,
                         const std::string& prefile = "Prefile line\r\n") {
  const BoardFiles built = buildBoardFiles(parseBoardDescription(description));
  fuzzing::BoardInput board;
  // The target writes fixed names; a board whose names differ in letter case (found as the
  // board's platform finds them) has its files written under those.
  const auto folded = [](std::string name) {
    for (char& c : name)
      c = c == '\\' ? '/' : static_cast<char>(std::tolower(c));
    return name;
  };
  // A built file whose name matches none of the fixed ones is left out of the seed, and a fixed
  // name with no built file is packed as missing.
  for (const BoardFile& file : built.files) {
    for (std::size_t i = 0; i < fuzzing::kBoardFiles.size(); ++i) {
      if (folded(file.path) == folded(std::string(fuzzing::kBoardFiles[i]))) {
        board.files[i] = file.bytes;
      }
    }
  }
  // Index 3 is pre.txt. Setting it after the loop makes the prefile argument win over a file of
  // that name on the board.
  board.files[3] = prefile;
  return fuzzing::packBoardInput(arguments, board);
}

// A raw string, so an escape such as \x03 reaches parseBoardDescription as written. The final line
// break lets wholeRunSeeds append further lines.
const char* const kBoard = R"(
status path="data/"
base "\x031General" file="D0" noratio
  entry "ALPHA   .ZIP" "First file" blocks=100 points=5
  extended "Line one" "Line two"
  entry "BETA    .ARC" "Second" blocks=7 offline
  entry "GAMMA   .TXT" "Third" blocks=10000 points=1234 verbose=9
base "\x032Staff" file="D1" access="S90|FA"
  entry "SECRET  .ZIP" "Staff only" blocks=3
base "Games" file="D2" access="!T30&A18"
  entry "CHESS   .ZIP" "Chess" blocks=40 reslatr unvalid
  extended "a" "b" "c" "d"
base "Utils" file="D3" count=0
  entry "ZIP     .EXE" "Zipper" blocks=300
)";

// Offset 79 of a directory file is the low byte of its header's count, so the patch FF FF makes
// the count -1 and FF 7F makes it 32767. The seed with size=1 starts the board at its first "base"
// to replace the status line. The argument "pre" stands for the prefile, as it doesn't begin with
// - or /.
std::vector<std::string> wholeRunSeeds() {
  const std::string board = kBoard;
  return {
      wholeRunSeed(board, {}),
      wholeRunSeed(board, {"-v"}),
      wholeRunSeed(board, {"pre", "-s90", "-aA", "pre"}),
      wholeRunSeed(board, {"-d10", "-o40", "/S20"}),
      wholeRunSeed("status path=\"data/\" size=1 points=0\n" + board.substr(board.find("base")),
                   {}),
      wholeRunSeed(board + "truncate \"data/D0.dir\" 300\n", {}),
      wholeRunSeed(board + "truncate \"data/D0.dir\" 100\n", {}),
      wholeRunSeed(board + "append \"data/uploads.dat\" 100\n", {}),
      wholeRunSeed(board + "truncate \"data/uploads.dat\" 0\n", {}),
      wholeRunSeed(board + "patch \"data/D0.dir\" 79 \"\\xFF\\xFF\"\n", {}),
      wholeRunSeed(board + "patch \"data/D0.dir\" 79 \"\\xFF\\x7F\"\n", {}),
      wholeRunSeed(board + "remove \"data/verbose.dat\"\n", {}),
      wholeRunSeed(board + "remove \"data/uploads.dat\"\n", {}),
      wholeRunSeed(board + "truncate \"status.dat\" 5000\n", {}),
      wholeRunSeed(board + "remove \"data/D2.dir\"\n", {"-v"}),
      wholeRunSeed("status path=\"data/\"\nbase \"" + std::string(40, 'N') +
                       "\" namelen=255 file=\"D0\" accesslen=255\n"
                       "  entry \"ABCDEFGH.ZIP\" \"D\" namelen=255 desclen=255 blocks=8\n"
                       "  extended \"E\" \"second\" len1=255 len4=255\n",
                   {}),
      wholeRunSeed("status path=\"data\\\\\"\nbase \"Case\" file=\"d0\"\n  entry \"A.ZIP\" \"a\"\n",
                   {}),
      wholeRunSeed("status path=\"data/\"\nbase \"Empty\" file=\"D0\"\n", {}),
      wholeRunSeed(board, {"pre"}, std::string(300, 'P') + "\r\nline\rline\n\x1Arest"),
  };
}

/// The whole-run seeds, and boards whose texts hold what a page or a JSON string must escape.
std::vector<std::string> listFormSeeds() {
  std::vector<std::string> seeds = wholeRunSeeds();
  std::string everyByte;
  // The character at index i is byte i + 1, so the slices below cover bytes 1 to 60, 101 to 160
  // and 196 to 255.
  for (int b = 1; b < 256; ++b)
    everyByte += static_cast<char>(b);
  // Writes each character as \xNN, so a quote, backslash or line break in the text can't end the
  // quoted string of the description early.
  const auto hostile = [](const std::string& text, std::size_t n) {
    std::string quoted = "\"";
    for (const char c : text.substr(0, n)) {
      char escape[5];
      // Without the cast, a negative char such as C4 would print as FFFFFFC4 and be cut to \xFF by
      // the five-byte buffer.
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      quoted += escape;
    }
    return quoted + "\"";
  };
  for (const std::string& text :
       {std::string("<script>&amp;\"'</script>"), everyByte.substr(0, 60),
        everyByte.substr(100, 60), everyByte.substr(195), std::string("A\x03")}) {
    // One text fills the base name, file name, description and extended line, cut to 40, 12, 60
    // and 50 characters; the prefile gets it whole and unescaped.
    seeds.push_back(wholeRunSeed("status path=\"data/\"\nbase " + hostile(text, 40) +
                                     " file=\"D0\" noratio\n  entry " + hostile(text, 12) + " " +
                                     hostile(text, 60) + "\n  extended " + hostile(text, 50) + "\n",
                                 {"pre", "-v"}, text + "\r\n"));
  }
  return seeds;
}

}  // namespace
}  // namespace veldir

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_corpora CORPUS_FOLDER\n";
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  try {
    // Each list is built before writeSeeds is entered, so an exception while building leaves that
    // folder's old seeds in place, though folders handled earlier are already replaced.
    veldir::writeSeeds(corpus / "records", veldir::recordSeeds());
    veldir::writeSeeds(corpus / "text_reader", veldir::textSeeds());
    veldir::writeSeeds(corpus / "whole_run", veldir::wholeRunSeeds());
    veldir::writeSeeds(corpus / "list_forms", veldir::listFormSeeds());
  } catch (const std::exception& error) {
    std::cerr << "make_corpora: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
