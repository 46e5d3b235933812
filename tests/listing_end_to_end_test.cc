// The whole program as a sysop runs it: the built binary in a board's folder, its output
// through a pipe. Each case compares the whole list file, the transcript's rows from 7 on
// (the banner above them is the same every time), the exit code, and the board's files, which
// must come out of every run byte for byte as they went in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/banner_text.h"
#include "support/board_folder.h"
#include "support/list_file_text.h"
#include "support/program_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runProcess;
using testing::veldirBinary;

const std::string kBanner = testing::bannerTranscript();

const std::string& kPointsHeading = testing::kPointsColumns;
const std::string& kBytesHeading = testing::kByteColumns;

/// The progress rows of the transcript: the total, the last base, the file number, the
/// percentage (the labels' dashes are box-drawing glyphs).
std::string progress(int total, const std::string& base, const std::string& fileNumber,
                     const std::string& percent) {
  std::string rows = "Scanning directory lists ..... " + std::to_string(total) +
                     " files total.\n\nDirectory \u2500\u2500\u2500\u2500\u2500>";
  rows += base.empty() ? "\n" : " " + base + "\n";
  rows += "File number \u2500\u2500\u2500>" + (fileNumber.empty() ? "" : " " + fileNumber) + "\n";
  rows += "Percent done \u2500\u2500>" + (percent.empty() ? "" : " " + percent) + "\n";
  return rows;
}

// A board in the length-and-points form: a base with all three kinds of size column, an
// extended description and an index past verbose.dat's end; a hidden base whose directory file
// is too short to hold its header (a run that opened it would end with code 100); a base whose
// header says 0; a base whose directory file is missing.
const std::string kGeneralBoard = R"(
status path="data/"
base "\x031General" file="GENERAL" noratio
  entry "ALPHA   .ZIP" "First file" blocks=100 points=5
  entry "BETA    .ARC" "Second" blocks=7 offline
  extended "Line one" "Line two"
  entry "GAMMA   .TXT" "Third" blocks=10000 points=1234 verbose=99
base "\x032Hidden" file="HIDDEN" access="S90"
  entry "SECRET  .ZIP" "Never listed" blocks=1
truncate "data/HIDDEN.dir" 10
base "Empty" file="EMPTY" count=0
  entry "NOPE    .ZIP" "Not listed" blocks=1
base "Missing" file="MISSING" nodir
)";

const std::string kGeneralHeading = "\r\n\r\nGeneral <No-Ratio>\r\n-------\r\n" + kPointsHeading;

// The byte form, with every flag word, a point value that switches a line to length and points,
// and a block count stored as 32768 or more, read as negative.
const std::string kBytesBoard = R"(
status path="" size=1 points=0
base "\x03\x0EBy\x03\x01tes" file="BYTES"
  entry "ONE     .ZIP" "A hundred blocks" blocks=100
  entry "TWO     .ZIP" "With points" blocks=100 points=5
  entry "NEG     .ZIP" "Negative" blocks=-32768
  entry "RES     .ZIP" "Resume" blocks=1 reslatr unvalid
  entry "UNV     .ZIP" "Unvalidated" blocks=1 unvalid
  entry "OFF     .ZIP" "Both" blocks=1 offline reslatr
)";

struct RunCase {
  const char* name;
  std::string board;
  std::vector<std::string> options;
  std::string listFile;
  std::string screenFromRow7;
  int exitCode = 0;
  /// What standard error holds: the visible bases passed over.
  std::string errors = "";
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class ListingRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ListingRun, WritesTheListAndTheScreen) {
  const RunCase& c = GetParam();
  BoardFolder folder(c.board);
  std::vector<std::string> arguments = {"FILES.TXT"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const auto result = runProcess(veldirBinary(), arguments, folder.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(folder.readFile("FILES.TXT"), c.listFile);
  EXPECT_EQ(result.output, kBanner + c.screenFromRow7);
  EXPECT_EQ(result.errors, c.errors);
  EXPECT_EQ(folder.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

// The base of kGeneralBoard whose directory file is missing, as standard error names it.
const std::string kMissingBaseErrors =
    "veldir: base #3 \"Missing\" passed over: \"data/MISSING.dir\" is missing\n"
    "veldir: 1 base passed over; veldir-explain with the same arguments tells why\n";

INSTANTIATE_TEST_SUITE_P(
    Boards, ListingRun,
    ::testing::Values(
        RunCase{"lengthAndPoints",
                kGeneralBoard,
                {},
                kGeneralHeading + " ALPHA   .ZIP 12  5   First file\r\n"
                                  " BETA    .ARC Offline Second\r\n"
                                  "                          :Line one\r\n"
                                  "                          :Line two\r\n"
                                  " GAMMA   .TXT 125 123 Third\r\n",
                progress(3, "Missing #3", "3", "100%"),
                0,
                kMissingBaseErrors},
        RunCase{"withoutExtendedDescriptions",
                kGeneralBoard,
                {"-v"},
                kGeneralHeading + " ALPHA   .ZIP 12  5   First file\r\n"
                                  " BETA    .ARC Offline Second(v)\r\n"
                                  " GAMMA   .TXT 125 123 Third(v)\r\n",
                progress(3, "Missing #3", "3", "100%"),
                0,
                kMissingBaseErrors},
        RunCase{"hiddenBaseShownToAHigherLevel",
                R"(
status path="data/"
base "Open" file="OPEN"
  entry "A.ZIP" "a" blocks=8
base "Staff" file="STAFF" access="S90|FB"
  entry "B.ZIP" "b" blocks=16
)",
                {"/S90"},
                "\r\n\r\nOpen\r\n----\r\n" + kPointsHeading + " A.ZIP 1   0   a\r\n" +
                    "\r\n\r\nStaff\r\n-----\r\n" + kPointsHeading + " B.ZIP 2   0   b\r\n",
                progress(2, "Staff #1", "2", "100%")},
        RunCase{"byteForm",
                kBytesBoard,
                {},
                "\r\n\r\nBytes\r\n-----\r\n" + kBytesHeading +
                    " ONE     .ZIP 12800   A hundred blocks\r\n"
                    " TWO     .ZIP 12  5   With points\r\n"
                    " NEG     .ZIP -419430 Negative\r\n"
                    " RES     .ZIP ResLatr Resume\r\n"
                    " UNV     .ZIP Unvalid Unvalidated\r\n"
                    " OFF     .ZIP Offline Both\r\n",
                progress(6, "Bytes #0", "6", "100%")},
        RunCase{"noVisibleBase",
                R"(
status path="data/"
base "Staff" file="STAFF" access="S90"
  entry "B.ZIP" "b" blocks=16
)",
                {},
                "",
                progress(0, "", "", "")},
        RunCase{"missingUploads",
                "status path=\"data/\"\nremove \"data/uploads.dat\"\n",
                {},
                "",
                "** Error opening \"data/uploads.dat\"\n",
                1},
        RunCase{"missingVerbose",
                "status path=\"data/\"\nbase \"A\" file=\"A\"\nremove \"data/verbose.dat\"\n",
                {"-v"},
                "",
                "** Error opening \"data/verbose.dat\"\n",
                1},
        RunCase{"bothMissingNamesUploadsFirst",
                "status path=\"data/\"\nremove \"data/uploads.dat\"\nremove \"data/verbose.dat\"\n",
                {},
                "",
                "** Error opening \"data/uploads.dat\"\n",
                1},
        RunCase{"emptyUploads",
                "status path=\"data/\"\n",
                {},
                "",
                "Scanning directory lists ..... Runtime error 100 at 0002:0010.\n",
                100}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace veldir
