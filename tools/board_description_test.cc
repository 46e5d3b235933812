/*
 * Checks parseBoardDescription by comparing what it returns, or the error it throws, with values
 * written out by hand. A long sample text and its expected BoardSpec are kept in step, statement
 * by statement, and compared as a whole. Smaller tests cover empty text, carriage returns and
 * texts that just fill their fields, and a table pairs faulty texts with the exact message and
 * line expected. The last test reads the demo board from the source tree and checks that it still
 * shows certain unusual features rather than its full contents.
 */
#include "board_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace veldir {
namespace {

// A raw literal, so the parser itself meets every backslash: path="data\\" arrives with two and
// must come out with one. A change to a statement here needs the matching change in
// expectedExample(), since the two are compared whole.
constexpr char kExample[] = R"(# A small board.
status path="data\\" size=1 points=0x10

verbose "first" "" "third"
base "\x031General" file="GENERAL" access="S20 | FA" noratio
  entry "FOO     .ZIP" "A \"nice\" file" blocks=100 points=-2 verbose=0 offline
  entry "BAR.ZIP" blocks=40000 unvalid reslatr flags=0x80   # a comment after the words
  extended "more about BAR" "and more" len4=9
base "Empty" file=EMPTY count=-1 flags=2 nodir namelen=200 accesslen=0
  entry "TOOLONGNAME.ZIP" namelen=15 verbose=4294967294
truncate "data/GENERAL.dir" 300
append "data\\GENERAL.dir" "\x00\xFF"
append "status.dat" 5666
patch "data/uploads.dat" 41 "\xC8"
remove "data/verbose.dat"
rename "data/uploads.dat" "DATA/UPLOADS.DAT"
)";

// Built field by field without calling the parser, so a parsing mistake cannot hide in the
// expected value. Fields not set here are expected to keep their BoardSpec defaults.
BoardSpec expectedExample() {
  BoardSpec board;
  board.dataPath = "data\\";
  board.sizeColumnFlag = 1;
  // From points=0x10 in the sample, which covers the hexadecimal form.
  board.pointsColumnFlag = 16;
  VerboseSpec first;
  first.lines = {"first", "", "third", ""};
  VerboseSpec extended;
  extended.lines = {"more about BAR", "and more", "", ""};
  // The fourth line is empty, yet its raw length byte is 9: len4 sets the stored length without
  // supplying text.
  extended.lineLengths[3] = 9;
  // Order matters, because an entry refers to a record by its position here. The verbose statement
  // makes record 0, and the extended statement after BAR.ZIP makes record 1.
  board.verbose = {first, extended};

  BaseSpec general;
  // Split in two because a C++ \x escape takes as many hexadecimal digits as follow:
  // "\x031General" in one piece would begin with the single byte 0x31 and lose the 0x03. The
  // description's own \x takes exactly two digits, so the sample needs no split.
  general.name =
      "\x03"
      "1General";
  general.fileName = "GENERAL";
  general.accessCondition = "S20 | FA";
  general.flags = BaseSpec::kNoRatio;
  general.entries.push_back({.fileName = "FOO     .ZIP",
                             .description = "A \"nice\" file",
                             .filePoints = -2,
                             .blocks = 100,
                             .verboseIndex = 0,
                             .flags = EntrySpec::kOffline});
  // The index 1 comes from the extended statement, not from an option on the entry. The words
  // unvalid and reslatr are combined with flags=0x80 by OR, so none of the three replaces another.
  general.entries.push_back({.fileName = "BAR.ZIP",
                             .blocks = 40000,
                             .verboseIndex = 1,
                             .flags = EntrySpec::kNotValidated | EntrySpec::kResumeLater | 0x80});
  BaseSpec empty;
  empty.name = "Empty";
  empty.fileName = "EMPTY";
  // An explicit count of -1 differs from no count at all, although this base has one entry.
  empty.headerCount = -1;
  empty.flags = 2;
  empty.writeDirectory = false;
  empty.nameLength = 200;
  // A length of zero that was given must stay distinct from an unset one, which would take the
  // text's own length.
  empty.accessConditionLength = 0;
  // The name has 15 characters, over the limit of 12, and is accepted whole because namelen is
  // given. The index 4294967294 is 2^32 - 2, so it wraps to -2 in the signed 32-bit field.
  empty.entries.push_back(
      {.fileName = "TOOLONGNAME.ZIP", .verboseIndex = -2, .fileNameLength = 15});
  board.bases = {general, empty};

  // Order is part of the expected value, since damage is applied in sequence. Paths keep the
  // spelling of the description, so the first append still has its backslash. The explicit length
  // 2 is needed because a string built from the bare literal would end at its leading zero byte.
  board.damage = {TruncateDamage{"data/GENERAL.dir", 300},
                  AppendDamage{"data\\GENERAL.dir", std::string("\x00\xFF", 2)},
                  AppendDamage{"status.dat", std::string(5666, '\0')},
                  PatchDamage{"data/uploads.dat", 41, "\xC8"},
                  RemoveDamage{"data/verbose.dat"},
                  RenameDamage{"data/uploads.dat", "DATA/UPLOADS.DAT"}};
  return board;
}

TEST(ParseBoardDescription, ReadsEveryStatement) {
  EXPECT_EQ(parseBoardDescription(kExample), expectedExample());
}

TEST(ParseBoardDescription, AcceptsAnEmptyTextAndCarriageReturns) {
  EXPECT_EQ(parseBoardDescription(""), BoardSpec{});
  EXPECT_EQ(parseBoardDescription("# nothing\r\n\r\n"), BoardSpec{});
  // The bare word A is directly followed by a carriage return, which must not become part of the
  // file name.
  const BoardSpec board = parseBoardDescription("status path=\"x/\"\r\nbase \"A\" file=A\r\n");
  EXPECT_EQ(board.dataPath, "x/");
  ASSERT_EQ(board.bases.size(), 1u);
  EXPECT_EQ(board.bases[0].fileName, "A");
}

// Each text here exactly fills its field (40, 12, 60 and 50 characters), the accepted side of the
// limits that the fault table exceeds by one. The two access bytes are not valid UTF-8 and must
// pass through unchanged.
TEST(ParseBoardDescription, TakesTextsUpToTheirFieldsAndBytesAsTheyStand) {
  const std::string name40(40, 'n');
  const BoardSpec board = parseBoardDescription("base \"" + name40 +
                                                "\" file=F access=\"\xB3\xC4\"\n"
                                                "entry \"123456789012\" \"" +
                                                std::string(60, 'd') +
                                                "\"\n"
                                                "extended \"" +
                                                std::string(50, 'e') + "\"\n");
  EXPECT_EQ(board.bases[0].name, name40);
  EXPECT_EQ(board.bases[0].accessCondition, "\xB3\xC4");
  EXPECT_EQ(board.bases[0].entries[0].description.size(), 60u);
  EXPECT_EQ(board.verbose[0].lines[0].size(), 50u);
}

TEST(ParseBoardDescription, ReportsTheFirstFaultWithItsLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string base = "base \"B\" file=B\n";
  // Several cases sit just past a limit: verbose=4294967296 is 2^32, one above the largest value
  // allowed, and a one-byte patch at 67108864 would end at 67108865, one byte over 64 MiB. In
  // blocks=1O the last character is the letter O.
  const std::vector<Case> cases = {
      {"bogus 1", "line 1: unknown statement bogus"},
      {"\"text\"", "line 1: a statement starts with a word such as base or entry"},
      {"=5", "line 1: an option needs a name: =5"},
      {"# comment\n\nbase \"open", "line 3: unterminated string"},
      {"base \"a\\qb\"", "line 1: unknown escape \\q (write \\xNN, \\\\ or \\\")"},
      {"base \"\\x4\"", "line 1: \\x needs two hexadecimal digits"},
      {"base \"B\"file=B", "line 1: a blank must follow a string"},
      {"base \"B\" file\"B\"", "line 1: a string must stand apart from 'file'"},
      {"status\nstatus", "line 2: status: given twice"},
      {"status \"data/\"", "line 1: status: takes no text, only options such as path="},
      {"status size=256", "line 1: status: size=256 is out of range (0 to 255)"},
      {"status path=" + std::string(256, 'p'),
       "line 1: status: path has 256 characters, more than 255 (pathlen=N stores a raw length "
       "byte)"},
      {"base \"B\"", "line 1: base: needs file= (the directory file's name without .dir)"},
      {"base file=B", "line 1: base: needs one name in quotes"},
      {"base \"B\" file=B nodirs", "line 1: base: unknown word nodirs"},
      {"base \"B\" file=B colour=3", "line 1: base: unknown option colour="},
      {"base \"B\" file=B file=C", "line 1: base: file= given twice"},
      {"base \"B\" file=B count=70000",
       "line 1: base: count=70000 is out of range (-32768 to 65535)"},
      {"base \"" + std::string(41, 'n') + "\" file=B",
       "line 1: base: name has 41 characters, more than 40 (namelen=N stores a raw length byte)"},
      {"base \"B\" file=" + std::string(122, 'f'),
       "line 1: base: file has 122 characters, more than 121 (filelen=N stores a raw length "
       "byte)"},
      {"entry \"F\"", "line 1: entry: comes before any base"},
      {base + "entry",
       "line 2: entry: needs a file name and may have a description, each in quotes"},
      {base + "entry \"F\" blocks=1O", "line 2: entry: blocks=1O is not a number"},
      {base + "entry \"F\" verbose=4294967296",
       "line 2: entry: verbose=4294967296 is out of range (-2147483648 to 4294967295)"},
      {base + "entry \"FILENAME.ZIPX\"",
       "line 2: entry: file name has 13 characters, more than 12 (namelen=N stores a raw "
       "length byte)"},
      {base + "entry \"F\" missing", "line 2: entry: unknown word missing"},
      {"verbose \"1\" \"2\" \"3\" \"4\" \"5\"", "line 1: verbose: a record holds 4 lines, not 5"},
      {"verbose len5=3", "line 1: verbose: unknown option len5="},
      {"verbose \"" + std::string(51, 'v') + "\"",
       "line 1: verbose: line 1 has 51 characters, more than 50 (len1=N stores a raw length "
       "byte)"},
      {base + "extended \"x\"", "line 2: extended: no entry to extend"},
      {base + "entry \"F\" verbose=0\nextended \"x\"",
       "line 3: extended: the entry has its verbose record already"},
      {base + "entry \"F\"\nextended", "line 3: extended: needs at least one line"},
      {"truncate \"status.dat\"", "line 1: truncate: write truncate \"FILE\" SIZE"},
      {"patch \"status.dat\" \"x\" 4", "line 1: patch: write patch \"FILE\" OFFSET \"BYTES\""},
      {"truncate \"status.dat\" -1", "line 1: truncate: size -1 is out of range (0 to 67108864)"},
      {"append \"status.dat\" many", "line 1: append: byte count many is not a number"},
      {"patch \"status.dat\" 67108864 \"x\"", "line 1: patch: the patch ends past 64 MiB"},
      {"status path=data/\n\nappend \"uploads.dat\" \"x\"",
       "line 3: append: no file uploads.dat on this board"},
      {base + "base \"C\" file=C\nbase \"again\" file=B",
       "line 3: base: the base on line 1 writes B.dir already (nodir shares it)"},
  };
  for (const Case& c : cases) {
    // Names the failing text in the output; the checks below are non-fatal, so the remaining cases
    // still run.
    SCOPED_TRACE(c.text);
    try {
      parseBoardDescription(c.text);
      ADD_FAILURE() << "no error";
    } catch (const BoardDescriptionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.line(), std::stoi(c.message.substr(5)));
    }
  }
}

TEST(ParseBoardDescription, ReadsTheDemoBoard) {
  const std::string path = std::string(VELDIR_SOURCE_DIR) + "/tools/demo_board.txt";
  // Binary mode, so that no platform translates line ends or stops early at a control byte.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // Fatal on purpose: the reads below need an open file.
  ASSERT_NE(file, nullptr) << path;
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  // Appends just the bytes obtained, as the last block is usually shorter than the buffer.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  std::fclose(file);
  const BoardSpec board = parseBoardDescription(text);
  EXPECT_EQ(board.dataPath, "data/");
  const auto any = [&](auto test) {
    return std::any_of(board.bases.begin(), board.bases.end(), test);
  };
  EXPECT_TRUE(any([](const BaseSpec& b) { return !b.writeDirectory; }));
  // A header count of 0 beside real entries can only come from an explicit count=0, since the
  // default is the number of entries.
  EXPECT_TRUE(any([](const BaseSpec& b) { return b.headerCount == 0 && !b.entries.empty(); }));
  EXPECT_TRUE(any([](const BaseSpec& b) { return (b.flags & BaseSpec::kNoRatio) != 0; }));
  EXPECT_FALSE(board.verbose.empty());
}

}  // namespace
}  // namespace veldir
