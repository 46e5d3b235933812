// Writes the seed corpora of the records, text_reader, whole_run and list_forms fuzz targets with
// the board builder: fuzz/corpus/<target>/NN, a few dozen small files each. Run it after changing a
// record layout or the whole-run input: build-fuzz/fuzz/make_corpora fuzz/corpus
// Beside the seeds, the corpus folders keep inputs that longer fuzz runs found reaching new
// paths, named by their hash (libFuzzer's -merge=1 into the folder adds them).

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_builder.h"
#include "board_input.h"

namespace veldir {
namespace {

namespace fs = std::filesystem;

/// True for the name of a seed written here: digits only.
bool isSeedName(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

/// Replaces folder's seeds with the given ones, named 01, 02, ...; the inputs kept from fuzz
/// runs (named by their hash) stay.
void writeSeeds(const fs::path& folder, const std::vector<std::string>& seeds) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (isSeedName(entry.path().filename().string())) fs::remove(entry.path());
  }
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

/// The whole-run input of a board description with the given arguments, prefile and settings
/// (run_settings.h). The board's files go to the input's sections: status.dat, uploads.dat,
/// verbose.dat, then its directory files in the order they are made; each is written on disk
/// under the name the board builder gives it ("\" made "/"), named in the settings where that is
/// not the section's own.
std::string wholeRunSeed(const std::string& description, const std::vector<std::string>& arguments,
                         const std::string& prefile = "Prefile line\r\n",
                         const std::string& settings = "") {
  const BoardFiles built = buildBoardFiles(parseBoardDescription(description));
  fuzzing::BoardInput board;
  std::string names;
  std::size_t directoryFiles = 0;
  for (const BoardFile& file : built.files) {
    std::string path = file.path;
    for (char& c : path)
      if (c == '\\') c = '/';
    std::string folded = path;
    for (char& c : folded)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t section = fuzzing::kBoardFiles.size();
    if (folded == "status.dat") {
      section = 0;
    } else if (folded.ends_with("uploads.dat")) {
      section = 1;
    } else if (folded.ends_with("verbose.dat")) {
      section = 2;
    } else if (directoryFiles < 4) {
      section = 4 + directoryFiles++;
    }
    if (section == fuzzing::kBoardFiles.size()) continue;
    board.files[section] = file.bytes;
    if (path != fuzzing::kBoardFiles[section]) {
      names += "name " + std::to_string(section) + " " + path + "\n";
    }
  }
  board.files[3] = prefile;
  return fuzzing::packBoardInput(arguments, board, names + settings);
}

/// An argument of the table (board_input.h) followed by text, as an arguments line gives it.
std::string tableArgument(std::string_view argument, const std::string& value = "") {
  for (std::size_t i = 0; i < fuzzing::kArgumentTable.size(); ++i) {
    if (fuzzing::kArgumentTable[i] == argument) return "@" + std::string(1, char('0' + i)) + value;
  }
  throw std::invalid_argument("not in the argument table: " + std::string(argument));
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

/// A board of many entries from a few records: the last entry record of D0.dir (146 bytes)
/// stands count times, every one with the same four extended lines, so that the list crosses
/// the list writer's buffer.
std::string largeBoardSeed(int count, const std::vector<std::string>& arguments,
                           const std::string& settings = "") {
  return wholeRunSeed(
      "status path=\"data/\"\nbase \"Big\" file=\"D0\" count=" + std::to_string(count) +
          "\n  entry \"BIG     .ZIP\" \"One of many\" blocks=9\n"
          "  extended \"" +
          std::string(50, 'x') + "\" \"two\" \"three\" \"four\"\n",
      arguments, "Prefile line\r\n", "repeat 4 " + std::to_string(count) + " 146\n" + settings);
}

const char* const kTimedBoard = R"(
status path="data/"
base "Late" file="D0" access="H23|Y1430"
  entry "LATE.ZIP" "late" blocks=1
base "Wednesday" file="D1" access="W3&!T30"
  entry "WED.ZIP" "wed" blocks=1
base "Adults" file="D2" access="A18&S20&D20"
  entry "ADULT.ZIP" "adult" blocks=1
base "Flags" file="D3" access="FA&FZ&!P1&GM&B24&V&U0&RA"
  entry "FLAG.ZIP" "flag" blocks=1
)";

const char* const kCasedBoard = R"(
status path="Data\\"
base "Case" file="d0"
  entry "A.ZIP" "a"
base "Eight" file="D1LONGNAME"
  entry "B.ZIP" "b"
base "Dotted" file="D2."
  entry "C.ZIP" "c"
base "Up" file="..\\data\\D3"
  entry "D.ZIP" "d"
)";

const char* const kDriveBoard = R"(
status path="C:\\BBS\\"
base "On C" file="D0"
  entry "C.ZIP" "c"
base "Files" file="FILES\\D1"
  entry "D.ZIP" "d"
)";

std::vector<std::string> wholeRunSeeds() {
  const std::string board = kBoard;
  const std::string timed = kTimedBoard;
  const std::string cased = kCasedBoard;
  const std::string drives = kDriveBoard;
  return {
      wholeRunSeed(board, {}),
      wholeRunSeed(board, {"-v"}),
      wholeRunSeed(board, {"pre.txt", "-s90", "-aA", "pre.txt"}),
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
      wholeRunSeed(board, {"pre.txt"}, std::string(300, 'P') + "\r\nline\rline\n\x1Arest"),
      // Each form, and two at once (refused before status.dat is read).
      wholeRunSeed(board, {tableArgument("--utf8"), "pre.txt"}),
      wholeRunSeed(board, {tableArgument("--html"), "pre.txt"}),
      wholeRunSeed(board, {tableArgument("--json"), "-v"}),
      wholeRunSeed(board, {tableArgument("--html"), tableArgument("--json")}),
      // Slips and options with values that are not numbers, a lone "-", a full path.
      wholeRunSeed(board,
                   {tableArgument("--HTML"), tableArgument("-s", "sl30"), tableArgument("/o", "x"),
                    tableArgument("-u", "5"), tableArgument("-a!"), "-", "/srv/bbs/header.txt"}),
      // The arguments veldir answers alone, and no argument at all.
      wholeRunSeed(board, {}, "", "list --help\n"),
      wholeRunSeed(board, {}, "", "list --version\n"),
      wholeRunSeed(board, {}, "", "list /?\n"),
      wholeRunSeed(board, {}, "", "list\n"),
      // Clocks: the first day, the turn of the century crossed at midnight, the last year.
      wholeRunSeed(timed, {"-aAZ", "-o30"}, "", "clock 1985 1 1 0 0 0 0\n"),
      wholeRunSeed(timed, {"-o95"}, "", "clock 1999 12 31 23 59 58 50\n"),
      wholeRunSeed(timed, {tableArgument("-a!"), "-s99", "-d99"}, "",
                   "clock 2099 12 31 23 30 0 0\n"),
      wholeRunSeed(timed, {"-o5"}, "", "clock 2024 2 29 14 30 0 6000\n"),
      // Names as a board holds them: other cases, twins, an 8.3 cut, a trailing dot, drives.
      wholeRunSeed(cased, {}, "",
                   "name 0 STATUS.DAT\nname 1 DATA/Uploads.Dat\nname 2 DATA/VERBOSE.dat\n"
                   "name 4 DATA/D0.DIR\nname 5 DATA/D1LONGNA.DIR\nname 6 DATA/D2.dir\n"
                   "name 7 data/d3.Dir\n"),
      wholeRunSeed(cased, {}, "",
                   "name 1 DATA/uploads.dat\nname 2 DATA/verbose.dat\ntwin 1 DATA/UPLOADS.DAT\n"
                   "name 4 DATA/D0.dir\ntwin 4 DATA/d0.DIR\nname 5 DATA/D1LONGNAME.DIR\n"
                   "twin 5 DATA/D1LONGNA.DIR\nname 6 DATA/D2.dir\nname 7 data/D3.dir\n"),
      wholeRunSeed(drives, {}, "",
                   "env VELDIR_DRIVE_C=/drive_c\nenv VELDIR_DRIVE_D=\n"
                   "name 1 drive_c/BBS/uploads.dat\nname 2 drive_c/BBS/verbose.dat\n"
                   "name 4 drive_c/BBS/d0.dir\nname 5 drive_c/BBS/files/D1.DIR\n"),
      wholeRunSeed(drives, {}, "", "name 4 C:/BBS/D0.dir\nname 5 C:/BBS/Files/d1.dir\n"),
      wholeRunSeed(board + "remove \"data/D1.dir\"\n", {}, "", "env VELDIR_READ_ONLY=1\n"),
      // Rights taken away: a directory file that may not be written (passed over, or read
      // under VELDIR_READ_ONLY), one that may not be read, status.dat, uploads.dat, a prefile.
      wholeRunSeed(board, {}, "", "deny 4 write\ndeny 6 read\n"),
      wholeRunSeed(board, {}, "", "deny 4 write\nenv VELDIR_READ_ONLY=1\n"),
      wholeRunSeed(board, {"-s$1F", "-d$ff", "-o$000000000012"}, "", "fail open 6 2\n"),
      wholeRunSeed(board, {}, "", "deny 0 write\n"),
      wholeRunSeed(board, {}, "", "deny 0 write\nenv VELDIR_READ_ONLY=1\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "deny 1 both\ndeny 3 read\n"),
      // The list file's name: a board file in another case, a prefile, a list from before.
      wholeRunSeed(board, {}, "", "list data/d0.dir\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "list pre.txt\n"),
      wholeRunSeed(board, {}, "", "list DATA/UPLOADS.DAT\n"),
      wholeRunSeed(board, {}, "", "list files.txt\nold an old list\\r\\n\n"),
      wholeRunSeed(board, {}, "", "list data\\D0.DIR\n"),
      // Failing disks: each kind of operation, most with a list from before.
      wholeRunSeed(board, {"pre.txt"}, "", "old before\\r\\n\nfail open 3 0\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "old before\\r\\n\nfail open 5 1\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "fail open 6 4\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "old before\\r\\n\nfail write 1 5\n"),
      wholeRunSeed(board, {"pre.txt"}, "", "fail read 1 0\n"),
      wholeRunSeed(board, {}, "", "fail readat 4 0\n"),
      wholeRunSeed(board, {}, "", "fail size 2 0\n"),
      wholeRunSeed(board, {}, "", "old before\\r\\n\nfail close 9 0\n"),
      wholeRunSeed(cased, {}, "", "fail list 1 0\n"),
      wholeRunSeed(cased, {}, "", "fail list 2 2\n"),
      wholeRunSeed(board, {}, "", "fail any 30 0\n"),
      // Ctrl-C at a few points of the run, standard output failing early and at its last write.
      wholeRunSeed(board, {"pre.txt"}, "", "old before\\r\\n\ninterrupt 3\n"),
      wholeRunSeed(board, {}, "", "old before\\r\\n\ninterrupt 40\n"),
      wholeRunSeed(board, {}, "", "interrupt 80\n"),
      wholeRunSeed(board, {}, "", "old before\\r\\n\nstdout 1\n"),
      // Thousands of entries, past the list writer's buffer, in the text form and a page.
      largeBoardSeed(1500, {}),
      largeBoardSeed(1000, {tableArgument("--html")}),
      largeBoardSeed(3000, {"-v"}),
      // The list writer's flush failing in the middle of the run.
      largeBoardSeed(1500, {}, "old before\\r\\n\nfail write 2 0\n"),
      // The guard's look at a list file that does not exist yet but that a board name would
      // reach once it does: the directory file on disk in another case, its 8.3 form.
      wholeRunSeed(board, {}, "", "name 4 data/d0.DIR\nlist data/D0.DIR\n"),
      wholeRunSeed(cased, {}, "",
                   "name 1 DATA/Uploads.Dat\nname 2 DATA/VERBOSE.dat\nname 4 DATA/D0.DIR\n"
                   "name 5 DATA/D1LONGNA.DIR\nname 6 DATA/D2.dir\nname 7 data/d3.Dir\n"
                   "list DATA/d1longna.dir\n"),
      // A folder that may not be listed, one whose listing fails for the system.
      wholeRunSeed(cased, {}, "",
                   "name 1 DATA/Uploads.Dat\nname 2 DATA/VERBOSE.dat\nfail list 1 2\n"),
      wholeRunSeed(cased, {}, "",
                   "name 1 DATA/Uploads.Dat\nname 2 DATA/VERBOSE.dat\nfail list 1 0\n"),
      // Full paths, a folder ending in a dot, a NUL in the data path.
      wholeRunSeed("status path=\"/data/\"\nbase \"Root\" file=\"D0\"\n  entry \"A.ZIP\" \"a\"\n"
                   "base \"Dot\" file=\"SUB.\\\\D1\"\n  entry \"B.ZIP\" \"b\"\n",
                   {}, "", "name 5 data/SUB/D1.dir\n"),
      wholeRunSeed(
          "status path=\"data/\\x00x/\"\nbase \"Nul\" file=\"D0\"\n  entry \"A.ZIP\" \"a\"\n", {}),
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
