// veldir-explain on whole boards written by the board builder into a scratch folder, run
// in-process on that folder's files with a fixed clock: the whole report, its JSON form, the
// options, and every way it stops. No run may create or change a file.

#include "explain/explain_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "driver/version.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "support/board_folder.h"
#include "support/in_process_run.h"
#include "support/json_syntax.h"
#include "support/run_outcome.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::jsonSyntaxError;

/// What one run left.
struct Outcome {
  // Starts at -1, a code that no test here expects, so an Outcome whose run never set it cannot
  // pass for a real exit.
  int exitCode = -1;
  std::string output;
  std::string errors;
};

/// Runs veldir-explain in the board's folder on Saturday 15 June 2024 at noon.
Outcome explainIn(const ScratchDirectory& folder, const std::vector<std::string>& arguments,
                  int outputFailure = 0) {
  // The fourth date field is the weekday, 6 for Saturday with Sunday as 0. Both clocks are fixed,
  // so a report cannot differ from one test run to the next.
  const FixedClock clock({2024, 6, 15, 6}, {12, 0, 0, 0});
  const FixedSteadyClock steadyClock;
  // This works on the real files in the scratch folder, so a forbidden write would show up on
  // disk, where the tests look for it through changedFiles().
  MachineFileSystem files(folder.path());
  MachineListFileProbe listFileProbe(files);
  StringSink output;
  StringSink errors;
  // Has to come before the run. The default of 0 leaves the sink working; any other number is the
  // error that the sink's writes fail with, and the program is expected to quote it in its
  // message.
  output.failWith(outputFailure);
  Outcome outcome;
  // The arguments go in without a program name in front, so arguments[0] is already the user's
  // first word.
  outcome.exitCode =
      runExplain(arguments, files, listFileProbe, clock, steadyClock, output, errors);
  // The texts are stored in the Outcome's own strings, because both sinks are gone once this
  // function returns.
  outcome.output = output.text();
  outcome.errors = errors.text();
  return outcome;
}

// Every sharp edge of the conditions, a base whose directory file does not open, one too short
// for its header, a hidden one too short (never opened, so never noticed), a header that claims
// more entries than the file holds, names with colour codes, code page 437 bytes, a quote and a
// backslash, and a condition too long to share a line with its label.
const std::string kBoard = R"board(
status path="data/"
base "\x031Open \x82t\x01" file="OPEN"
  entry "A.ZIP" "a" blocks=8
  entry "B.ZIP" "b" blocks=8
base "Blank" file="BLANK" access="S99 |S50"
  entry "C.ZIP" "c"
truncate "data/BLANK.dir" 10
base "Not" file="NOT" access="!(S99)"
base "Tail" file="TAIL" access="S50D" nodir
base "Short" file="SHORT" access="S50|S99"
truncate "data/SHORT.dir" 10
base "Quote \"and\\" file="Q" access="VS99" count=5
  entry "D.ZIP" "d"
  entry "E.ZIP" "e"
base "Group" file="GROUP" access="(S99S50S99)|S50"
base "Long" file="LONG" access="S10 --------------------------------------------------------------------"
)board";

// The board check of kBoard: the visible short directory file ends veldir's counting pass.
const std::string kBoardCheck =
    "Board check: the files veldir would open\n"
    "  status.dat       \"status.dat\"\n"
    "    opens          \"status.dat\"\n"
    "  user.lst         \"data/user.lst\"\n"
    "    not opened     veldir reads no user.lst; the list file may not be it\n"
    "  uploads.dat      \"data/uploads.dat\"\n"
    "    opens          \"data/uploads.dat\", 8 bases\n"
    "  verbose.dat      \"data/verbose.dat\"\n"
    "    opens          \"data/verbose.dat\"\n"
    "  base 0           \"data/OPEN.dir\"\n"
    "    opens          \"data/OPEN.dir\", 2 entries listed\n"
    "  base 3           \"data/TAIL.dir\"\n"
    "    does not open  \"TAIL.dir\" is missing in \"data\"\n"
    "    so             the base is passed over\n"
    "  base 4           \"data/SHORT.dir\"\n"
    "    opens          \"data/SHORT.dir\", shorter than its first record (146 bytes)\n"
    "    so             veldir ends its run on it\n"
    "  base 5           \"data/Q.dir\"\n"
    "    opens          \"data/Q.dir\", 2 entries listed\n"
    "  base 7           \"data/LONG.dir\"\n"
    "    opens          \"data/LONG.dir\", 0 entries listed\n"
    "  3 hidden bases: veldir does not open their directory files\n"
    "veldir would stop with exit code 100: Runtime error 100 at 0002:0020.\n"
    "\n";

// What follows the board check for kBoard and the default user. A test that holds turns into "^"
// and one that fails into "%", left to right; then the whole is put in parentheses, "&" is
// deleted, "^^" is collapsed and groups are reduced from the inside out. Any "%" left at the end
// hides the base. So "S50|S99" goes "^|S99", "^|%", "(^|%)", "^" and is visible, while "S99 |S50"
// ends as "% ^" and is hidden. In "!(S99)" the "!" does not remove the "%", so that base is hidden
// too.
const std::string kReport =
    "Drive: none (the data path \"data/\" names no drive)\n"
    "Reference user: SL 50, DSL 50, age 20, sex M\n"
    "AR flags: none\n"
    "\n"
    "Base 0: Open \u00E9t\u263A\n"
    "  access condition \"\"\n"
    "    parenthesised             \"()\"\n"
    "    deleted &                 \"()\"\n"
    "    collapsed ^^              \"()\"\n"
    "    group \"()\" -> \"\"          \"\"\n"
    "  verdict          visible: no \"%\" is left\n"
    "  directory file   \"data/OPEN.dir\"\n"
    "  listed           2 entries\n"
    "\n"
    "Base 1: Blank\n"
    "  access condition \"S99 |S50\"\n"
    "    test \"S99\" false          \"% |S50\"\n"
    "    test \"S50\" true           \"% |^\"\n"
    "    parenthesised             \"(% |^)\"\n"
    "    deleted &                 \"(% |^)\"\n"
    "    collapsed ^^              \"(% |^)\"\n"
    "    group \"(% |^)\" -> \"% ^\"   \"% ^\"\n"
    "  verdict          hidden: a \"%\" is left\n"
    "  hint             a blank beside \"|\" keeps it from joining two tests: that \"|\"\n"
    "                   reads as \"and\"\n"
    "  directory file   \"data/BLANK.dir\"\n"
    "  listed           nothing: the base is hidden, its file is not opened\n"
    "\n"
    "Base 2: Not\n"
    "  access condition \"!(S99)\"\n"
    "    test \"S99\" false          \"!(%)\"\n"
    "    parenthesised             \"(!(%))\"\n"
    "    deleted &                 \"(!(%))\"\n"
    "    collapsed ^^              \"(!(%))\"\n"
    "    group \"(%)\" -> \"%\"        \"(!%)\"\n"
    "    group \"(!%)\" -> \"!%\"      \"!%\"\n"
    "  verdict          hidden: a \"%\" is left\n"
    "  directory file   \"data/NOT.dir\"\n"
    "  listed           nothing: the base is hidden, its file is not opened\n"
    "\n"
    "Base 3: Tail\n"
    "  access condition \"S50D\"\n"
    "    test \"S50\" true           \"^D\"\n"
    "    parenthesised             \"(^D)\"\n"
    "    deleted &                 \"(^D)\"\n"
    "    collapsed ^^              \"(^D)\"\n"
    "    group \"(^D)\" -> \"^D\"      \"^D\"\n"
    "  verdict          visible: no \"%\" is left\n"
    "  directory file   \"data/TAIL.dir\"\n"
    "  listed           nothing: the file does not open\n"
    "\n"
    "Base 4: Short\n"
    "  access condition \"S50|S99\"\n"
    "    test \"S50\" true           \"^|S99\"\n"
    "    test \"S99\" false          \"^|%\"\n"
    "    parenthesised             \"(^|%)\"\n"
    "    deleted &                 \"(^|%)\"\n"
    "    collapsed ^^              \"(^|%)\"\n"
    "    group \"(^|%)\" -> \"^\"      \"^\"\n"
    "  verdict          visible: no \"%\" is left\n"
    "  directory file   \"data/SHORT.dir\"\n"
    "  listed           veldir ends: runtime error 100 (too short for its header)\n"
    "\n"
    "Base 5: Quote \"and\\\n"
    "  access condition \"VS99\"\n"
    "    test \"VS\" true            \"^99\"\n"
    "    parenthesised             \"(^99)\"\n"
    "    deleted &                 \"(^99)\"\n"
    "    collapsed ^^              \"(^99)\"\n"
    "    group \"(^99)\" -> \"^99\"    \"^99\"\n"
    "  verdict          visible: no \"%\" is left\n"
    "  directory file   \"data/Q.dir\"\n"
    "  listed           2 entries\n"
    "\n"
    "Base 6: Group\n"
    "  access condition \"(S99S50S99)|S50\"\n"
    "    test \"S99\" false          \"(%S50S99)|S50\"\n"
    "    test \"S50\" true           \"(%^S99)|S50\"\n"
    "    test \"S99\" false          \"(%^%)|S50\"\n"
    "    test \"S50\" true           \"(%^%)|^\"\n"
    "    parenthesised             \"((%^%)|^)\"\n"
    "    deleted &                 \"((%^%)|^)\"\n"
    "    collapsed ^^              \"((%^%)|^)\"\n"
    "    group \"(%^%)\" -> \"%%\"     \"(%%|^)\"\n"
    "    group \"(%%|^)\" -> \"%\"     \"%\"\n"
    "  verdict          hidden: a \"%\" is left\n"
    "  directory file   \"data/GROUP.dir\"\n"
    "  listed           nothing: the base is hidden, its file is not opened\n"
    "\n"
    "Base 7: Long\n"
    "  access condition\n"
    "    \"S10 --------------------------------------------------------------------\"\n"
    "    test \"S10\" true\n"
    "      \"^ --------------------------------------------------------------------\"\n"
    "    parenthesised\n"
    "      \"(^ --------------------------------------------------------------------)\"\n"
    "    deleted &\n"
    "      \"(^ --------------------------------------------------------------------)\"\n"
    "    collapsed ^^\n"
    "      \"(^ --------------------------------------------------------------------)\"\n"
    "    group\n"
    "      \"(^ --------------------------------------------------------------------)\"\n"
    "      ->\n"
    "      \"^ --------------------------------------------------------------------\"\n"
    "      \"^ --------------------------------------------------------------------\"\n"
    "  verdict          visible: no \"%\" is left\n"
    "  directory file   \"data/LONG.dir\"\n"
    "  listed           0 entries\n"
    "\n"
    "Totals: 8 bases, 5 visible, 4 entries listed\n";

// Covers the default user, SL 50, on every base of kBoard. Bases 0, 3, 4, 5 and 7 are visible,
// which makes the 5 of the totals. The 4 entries are two from OPEN.dir and two from Q.dir, whose
// header claims 5 but whose file holds only 2.
TEST(ExplainRun, ShowsWhyEachBaseIsListedOrHidden) {
  const BoardFolder folder(kBoard);
  const Outcome outcome = explainIn(folder, {});
  EXPECT_EQ(outcome.exitCode, 1);  // veldir would stop
  // Compared as one whole text, so any change to a label, a column or a line break must be made in
  // kBoardCheck or kReport as well.
  EXPECT_EQ(outcome.output, kBoardCheck + kReport);
  // A predicted stop of veldir is a finding of the report and not a failure of this program, so
  // standard error stays empty even though the exit code is 1.
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{});
}

// The number listed is the smaller of the header's count and the entries the file really holds,
// with a negative count read as 0. BEHIND counts 1 and holds 3, so 1 is listed; DAMAGED counts -3,
// so 0 are listed; AHEAD counts 9 and holds 1, so 1 is listed. The hint belongs to the bases that
// hold more than they count.
TEST(ExplainRun, SaysWhereAHeaderCountsFewerEntriesThanItsFileHolds) {
  const BoardFolder folder(R"board(
status path=""
base "Stale" file="STALE" count=0
  entry "A.ZIP" "a"
  entry "B.ZIP" "b"
base "Behind" file="BEHIND" count=1
  entry "C.ZIP" "c"
  entry "D.ZIP" "d"
  entry "E.ZIP" "e"
base "Damaged" file="DAMAGED" count=-3
  entry "F.ZIP" "f"
base "Exact" file="EXACT"
  entry "G.ZIP" "g"
base "Ahead" file="AHEAD" count=9
  entry "H.ZIP" "h"
)board");
  const Outcome outcome = explainIn(folder, {});
  // A count that disagrees with its file does not end veldir's run, so the exit code stays 0,
  // unlike a file too short for its header.
  EXPECT_EQ(outcome.exitCode, 0);
  // The rows are searched for as one unbroken block, so a hint under EXACT, whose count is right,
  // would break the match. The block also pins the wording for one and for several entries, and
  // where each hint wraps.
  const std::string rows =
      "  base 0           \"STALE.dir\"\n"
      "    opens          \"STALE.dir\", 0 entries listed\n"
      "    hint           the header counts 0 entries but the file holds 2 entries\n"
      "                   after it: veldir lists none of them, as the header says\n"
      "  base 1           \"BEHIND.dir\"\n"
      "    opens          \"BEHIND.dir\", 1 entry listed\n"
      "    hint           the header counts 1 entry but the file holds 3 entries after\n"
      "                   it: veldir lists only the first 1, as the header says\n"
      "  base 2           \"DAMAGED.dir\"\n"
      "    opens          \"DAMAGED.dir\", 0 entries listed\n"
      "    hint           the header counts -3 entries (read as 0) but the file holds 1\n"
      "                   entry after it: veldir lists none of them, as the header says\n"
      "  base 3           \"EXACT.dir\"\n"
      "    opens          \"EXACT.dir\", 1 entry listed\n"
      "  base 4           \"AHEAD.dir\"\n"
      "    opens          \"AHEAD.dir\", 1 entry listed\n";
  EXPECT_NE(outcome.output.find(rows), std::string::npos) << outcome.output;
}

/// The number of characters (UTF-8 code points) of each line.
std::vector<std::size_t> lineWidths(const std::string& text) {
  // Begins with one empty line, so text without a newline still gets a width. Text that ends in a
  // newline gives a last width of 0, which does no harm to an upper limit.
  std::vector<std::size_t> widths(1, 0);
  for (const char c : text) {
    // The newline closes the current line and is not counted in its width.
    if (c == '\n') {
      widths.push_back(0);
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++widths.back();
    }
  }
  return widths;
}

// kBoard is what makes this test strict: base 7's condition is too long to stand beside its
// labels, and base 0's name holds raw bytes 0x03, 0x82 and 0x01 that must come out as characters
// or not at all.
TEST(ExplainRun, FitsIn80ColumnsAndWritesNoControlByte) {
  const BoardFolder folder(kBoard);
  const Outcome outcome = explainIn(folder, {"-a!"});
  // Measured in characters and not bytes, since the name of base 0 takes more bytes than columns.
  // Exactly 80 is still allowed.
  for (const std::size_t width : lineWidths(outcome.output))
    EXPECT_LE(width, 80u);
  for (const char c : outcome.output) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the
    // comparison with 0x20, so it is compared as unsigned.
    const auto byte = static_cast<unsigned char>(c);
    // The newline is the only byte below 0x20 that passes; a tab, a carriage return or an escape
    // fails the test. The byte is printed as a number because it may not be printable.
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << static_cast<int>(byte);
  }
}

/// How often needle occurs in text.
std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  // The search resumes one character after the last match and not behind it, so overlapping
  // matches count: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// Runs the same board and user as the text report and must reach the same figures: 8 bases, 5
// visible, 3 hidden and 4 entries. The JSON is checked by syntax first and then by pieces of text,
// so the order of the keys and the line breaks between the sections are fixed here too.
TEST(ExplainRun, JsonHoldsTheSameReport) {
  const BoardFolder folder(kBoard);
  const Outcome outcome = explainIn(folder, {"--json"});
  // The exit code depends on what veldir would do and not on the form of the report, so it is the
  // same 1 as for the text.
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.errors, "");
  const std::string& json = outcome.output;
  // An assertion and not an expectation, because the text searches below say little about output
  // that is not well-formed JSON. The helper returns an empty string when it finds no error.
  ASSERT_EQ(jsonSyntaxError(json), "") << json;
  // With 0 as the last position, rfind can match only at the very start, so this tells whether the
  // output begins with the piece.
  EXPECT_EQ(json.rfind("{\"boardCheck\":{\"files\":[\n{\"file\":\"status.dat\",", 0), 0u);
  EXPECT_NE(
      json.find(
          "\n],\"hiddenBases\":3,\"veldir\":{\"stops\":true,"
          "\"message\":\"Runtime error 100 at 0002:0020.\",\"exitCode\":100}},\n"
          "\"user\":{\"sl\":50,\"dsl\":50,\"age\":20,\"sex\":\"M\",\"arFlags\":\"\","
          "\"userNumber\":0,\"ignoredOptions\":[]},\"drive\":null,\n\"bases\":[\n{\"number\":0,"),
      std::string::npos);
  // One such object per base. The rows of the board check open with the key "file" instead and so
  // stay out of the count.
  EXPECT_EQ(occurrences(json, "{\"number\":"), 8u);
  // The comma in the needle belongs to the base objects, where the steps follow. Together with the
  // 3 hidden ones below this accounts for all 8 bases.
  EXPECT_EQ(occurrences(json, "\"visible\":true,"), 5u);
  EXPECT_EQ(occurrences(json, "\"visible\":false,"), 3u);
  // The pieces show the four states of a directory file: "opened" for base 0, "not opened" for the
  // hidden base 1, "cannot open" for the missing file of base 3, and "failed" with a runtimeError
  // for the short file of base 4. They also pin how a quote and a backslash in a name are escaped.
  const std::string pieces[] = {
      "{\"number\":0,\"name\":\"Open \u00E9t\u263A\",\"condition\":\"\",\"visible\":true,"
      "\"steps\":[{\"kind\":\"step\",\"step\":\"parenthesised\",\"text\":\"()\"},"
      "{\"kind\":\"step\",\"step\":\"deleted &\",\"text\":\"()\"},"
      "{\"kind\":\"step\",\"step\":\"collapsed ^^\",\"text\":\"()\"},"
      "{\"kind\":\"group\",\"group\":\"()\",\"reduced\":\"\",\"text\":\"\"}],"
      "\"directoryFile\":\"data/OPEN.dir\",\"directory\":\"opened\",\"entries\":2}",
      "\"name\":\"Blank\",\"condition\":\"S99 |S50\",\"visible\":false,\"steps\":["
      "{\"kind\":\"test\",\"test\":\"S99\",\"value\":false,\"text\":\"% |S50\"},"
      "{\"kind\":\"test\",\"test\":\"S50\",\"value\":true,\"text\":\"% |^\"},",
      "{\"kind\":\"group\",\"group\":\"(% |^)\",\"reduced\":\"% ^\",\"text\":\"% ^\"}],"
      "\"directoryFile\":\"data/BLANK.dir\",\"directory\":\"not opened\",\"entries\":0}",
      "\"directoryFile\":\"data/TAIL.dir\",\"directory\":\"cannot open\",\"entries\":0}",
      "\"directory\":\"failed\",\"entries\":0,\"runtimeError\":100}",
      "\"name\":\"Quote \\\"and\\\\\",\"condition\":\"VS99\",\"visible\":true,",
      "\"directoryFile\":\"data/Q.dir\",\"directory\":\"opened\",\"entries\":2}",
      "\n],\n\"totals\":{\"bases\":8,\"visible\":5,\"entries\":4}}\n",
  };
  for (const std::string& piece : pieces)
    EXPECT_NE(json.find(piece), std::string::npos) << piece;
  // The last piece must also be the end of the output. The distance from its start to the end
  // equals its own length only if nothing comes after it; if it were absent, npos would make the
  // difference come out wrong as well.
  EXPECT_EQ(json.size() - json.rfind(pieces[std::size(pieces) - 1]),
            pieces[std::size(pieces) - 1].size());
  EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{});
}

// Each case checks the options twice: by the user line the report prints, and by the totals, which
// change only if the user really was applied to the conditions.
TEST(ExplainRun, BuildsTheReferenceUserAsVeldirDoes) {
  struct OptionCase {
    std::vector<std::string> arguments;
    // A piece of the output to look for, not the whole line. Cases run with --json give a piece of
    // JSON here and in totals.
    std::string user;
    std::string totals;
    int exitCode = 1;  // the short directory file of base 4 ends veldir's run where it is visible
  };
  // The cases fix that an option's letter may be in either case, that "/" works like "-", and that
  // the last of two equal options wins: -s99 -s50 gives SL 50. With -s0 -d0 only base 0 is left,
  // as it has no test to fail, so its 2 entries are the total and hidden base 4 stops nothing. In
  // -aABz only A and B become flags. In the last case the three bytes 7F, C3 and A9 each become a
  // "?", and the quote is escaped for JSON.
  const OptionCase cases[] = {
      {{}, "SL 50, DSL 50, age 20, sex M\nAR flags: none", "8 bases, 5 visible, 4 entries"},
      // SL 99 opens every base: the visible ones whose files fail or hold nothing add none.
      {{"-s99"}, "SL 99, DSL 50, age 20, sex M\nAR flags: none", "8 bases, 8 visible, 4 entries"},
      {{"-S99", "--json"}, "\"sl\":99,", "\"bases\":8,\"visible\":8,\"entries\":4"},
      {{"/s99"}, "SL 99, DSL 50", "8 bases, 8 visible, 4 entries"},
      {{"-s99", "-s50"}, "SL 50, DSL 50", "8 bases, 5 visible, 4 entries"},
      {{"-s0", "-d0"}, "SL 0, DSL 0", "8 bases, 1 visible, 2 entries", 0},
      {{"-aABz", "-o40", "-v", "-u5", "/N", "-rx"},
       "SL 50, DSL 50, age 40, sex M\nAR flags: AB\nIgnored, as veldir ignores them: -u5 /N "
       "-rx\n\n",
       "8 bases, 5 visible, 4 entries"},
      {{"-n\x7f\xc3\xa9\"", "--json", "-u"},
       "\"ignoredOptions\":[\"-n???\\\"\",\"-u\"]},",
       "\"bases\":8,\"visible\":5,\"entries\":4"},
  };
  // One folder serves all the cases, which is sound only because no run may change it; the check
  // after the loop covers them all at once.
  const BoardFolder folder(kBoard);
  for (const OptionCase& c : cases) {
    const Outcome outcome = explainIn(folder, c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.totals;
    // The whole output is printed on failure, since the piece alone would not show what was
    // reported instead.
    EXPECT_NE(outcome.output.find(c.user), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(c.totals), std::string::npos) << outcome.output;
  }
  EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{});
}

// Expected in two places: as the whole answer to --help on standard output, and after the refusal
// message on standard error. It is compared in full, so the program's usage text and this copy
// have to change together.
const std::string kUsage =
    "usage: veldir-explain [-options] [--json]\n"
    "       veldir-explain listfile [prefile ...] [-options] [--json]\n"
    "       veldir-explain --help | --version\n"
    "  Shows the files veldir would open and why it lists or hides each file base.\n"
    "  Run it where veldir runs (status.dat in the current directory), with\n"
    "  veldir's options:\n"
    "    -a<flags>  AR flags    -d<n>  DSL    -o<n>  age    -s<n>  SL\n"
    "    -v, -u<n>, -n, -r      accepted; the report names -u, -n and -r as\n"
    "                           ignored, as veldir ignores them\n"
    "  or with veldir's whole command line: then it also says whether the list\n"
    "  file may be made and what becomes of each later argument; it creates,\n"
    "  opens and writes nothing of it. With --history=FILE it reads the\n"
    "  history as veldir would (and with --new=DAYS counts the new files), but\n"
    "  locks, creates and replaces nothing.\n"
    "  --json writes the report as JSON.\n";

// Along with the refusals in the next test, these cases show arguments judged from left to right.
// --help answers before the FILES.TXT behind it could be refused, and --version wins when it
// stands before --help, but an unknown -x in front of --help is refused.
TEST(ExplainRun, HelpAndVersionAnswerWithoutABoard) {
  // A folder with no status.dat or anything else in it, so an answer that needed the board would
  // fail here.
  const ScratchDirectory empty;
  struct AnswerCase {
    std::vector<std::string> arguments;
    std::string output;
  };
  // Built from the program's own version constant, so a new version needs no change in this test.
  const std::string version = "veldir-explain " + std::string(kProgramVersion) + "\n";
  const AnswerCase cases[] = {
      {{"--help"}, kUsage},
      {{"-s20", "--json", "--help", "FILES.TXT"}, kUsage},
      {{"--version"}, version},
      {{"--version", "--help"}, version},
  };
  for (const AnswerCase& c : cases) {
    const Outcome outcome = explainIn(empty, c.arguments);
    EXPECT_EQ(outcome.exitCode, 0) << c.arguments[0];
    EXPECT_EQ(outcome.output, c.output) << c.arguments[0];
    EXPECT_EQ(outcome.errors, "") << c.arguments[0];
  }
  // Checks the form of the constant itself: three numbers with dots between them. regex_match
  // needs the whole string to fit, the newline included, so a suffix after the third number would
  // fail.
  EXPECT_TRUE(std::regex_match(version, std::regex("veldir-explain [0-9]+\\.[0-9]+\\.[0-9]+\n")));
  // The usage text is output like any other: if it cannot be written, the run ends with 1 and
  // names the sink's error, although --help otherwise ends with 0.
  const Outcome failed = explainIn(empty, {"--help"}, 28);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.errors, "veldir-explain: cannot write the report (error 28)\n");
  // The answers, and the one that failed, must leave nothing behind in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST(ExplainRun, RefusesWhatIsNeitherItsArgumentNorAnOptionVeldirKnows) {
  // veldir itself takes any letter after "-" or "/" and ignores the ones it does not know;
  // here only the letters of its usage screen pass, so that a typing error does not go unseen.
  struct RefusedCase {
    std::vector<std::string> arguments;
    // The argument as the message shows it, which can differ from what was given: the escape byte
    // in "a\x1b[2J" is expected as "?", so that it cannot reach a terminal as a control sequence.
    std::string refused;
  };
  // A file name after an option is no command line veldir takes: it would make its list file
  // of the option.
  const RefusedCase cases[] = {
      {{"-s20", "FILES.TXT"}, "FILES.TXT"},
      {{"-s20", "-"}, "-"},
      {{"-v", "a\x1b[2J"}, "a?[2J"},
      {{"--JSON"}, "--JSON"},
      {{"--json", "-json"}, "-json"},
      {{"--jsonx"}, "--jsonx"},
      {{"-help"}, "-help"},
      {{"-x", "--help"}, "-x"},
      {{"-v", "/home/pre.txt"}, "/home/pre.txt"},
      {{"-u5", "-2"}, "-2"},
  };
  // The board is a complete one, so a refusal can come only from the arguments and not from a
  // missing file.
  const BoardFolder folder(kBoard);
  for (const RefusedCase& c : cases) {
    const Outcome outcome = explainIn(folder, c.arguments);
    // 2 is kept for a command line that is refused, while 1 stands for a predicted stop of veldir
    // or a report that could not be written.
    EXPECT_EQ(outcome.exitCode, 2) << c.refused;
    // Nothing of a report may come out before the refusal, even where good options stand in front
    // of the bad one.
    EXPECT_EQ(outcome.output, "") << c.refused;
    // The message names the first argument that does not pass, as in {"-x", "--help"}, and the
    // usage text follows on the same stream.
    EXPECT_EQ(outcome.errors, "veldir-explain: not an option of veldir or of veldir-explain: " +
                                  c.refused + "\n" + kUsage)
        << c.refused;
  }
  EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{});
}

/// The rows of the report from the one that starts with first to the one before the one that
/// starts with end.
std::string rowsBetween(const std::string& report, const std::string& first,
                        const std::string& end) {
  // The newline in front ties the match to the start of a row, so the same words inside a row do
  // not count. It also means that the very first line of the report cannot be found this way.
  const std::size_t from = report.find("\n" + first);
  // The search starts behind the first row, so an end that also occurs earlier in the report is
  // passed over.
  const std::size_t to = report.find("\n" + end, from + 1);
  // Either row may be absent. The empty string returned then differs from the rows the tests
  // expect, so the comparison fails visibly.
  if (from == std::string::npos || to == std::string::npos) return "";
  // Both positions are those of newlines. Starting one behind the first and taking to - from
  // characters drops the leading newline and keeps the one that ends the last row: in "x\nab\ncd"
  // with "ab" and "cd" the positions are 1 and 4, which gives "ab\n".
  return report.substr(from + 1, to - from);
}

// When the first argument is a file name, the line is read as veldir's own: list file, prefiles
// and options mixed. Then /home counts as an option with the letter h, although a line that starts
// with an option refuses letters missing from the usage screen.
TEST(ExplainRun, TakesVeldirsWholeCommandLine) {
  const BoardFolder folder(kBoard);
  folder.writeFile("header.txt", "Header\r\n");
  // Gives the run a prefile name that exists but is a folder, to set it apart from gone.txt, which
  // does not exist. Both are skipped, each with its own reason.
  folder.makeDirectory("notes");
  const Outcome outcome = explainIn(
      folder, {"FILES.TXT", "header.txt", "-s99", "gone.txt", "--json", "notes", "/home", "-x"});
  EXPECT_EQ(outcome.errors, "");
  ASSERT_EQ(jsonSyntaxError(outcome.output), "") << outcome.output;
  // One unbroken piece from the list file to the start of the user, so it proves that --json,
  // given in the middle of the line, is missing from veldir's arguments and that the others keep
  // their order.
  EXPECT_NE(outcome.output.find(
                ",\n\"commandLine\":{\"listFile\":{\"name\":\"FILES.TXT\",\"verdict\":\"created\","
                "\"guard\":\"allowed\"},\"arguments\":["
                "{\"argument\":\"header.txt\",\"reads\":\"prefile\",\"verdict\":\"copied\"},"
                "{\"argument\":\"-s99\",\"reads\":\"option\",\"letter\":\"s\",\"effect\":"
                "\"sets the SL\"},"
                "{\"argument\":\"gone.txt\",\"reads\":\"prefile\",\"verdict\":\"skipped\","
                "\"reason\":\"is missing\"},"
                "{\"argument\":\"notes\",\"reads\":\"prefile\",\"verdict\":\"skipped\","
                "\"reason\":\"is a folder\"},"
                "{\"argument\":\"/home\",\"reads\":\"option\",\"letter\":\"h\",\"effect\":"
                "\"changes nothing\"},"
                "{\"argument\":\"-x\",\"reads\":\"option\",\"letter\":\"x\",\"effect\":"
                "\"changes nothing\"}]},\n\"user\":{\"sl\":99,"),
            std::string::npos)
      << outcome.output;
  // The options are veldir's: -s99 applies, /home and -x change nothing, as veldir ignores them.
  EXPECT_NE(outcome.output.find("\"ignoredOptions\":[\"/home\",\"-x\"]"), std::string::npos);

  // The same board in text form, with fewer arguments. The list file is argument 1, so the rows
  // for the later ones begin at argument 2.
  const Outcome text = explainIn(folder, {"FILES.TXT", "header.txt", "-s99", "gone.txt"});
  EXPECT_EQ(rowsBetween(text.output, "  list file", "  user.lst"),
            "  list file        \"FILES.TXT\"\n"
            "    created        \"FILES.TXT\" is not there; its folder may be written\n"
            "    guard          allowed: it is none of the files the run reads\n"
            "  argument 2       \"header.txt\"\n"
            "    prefile        copied: it may be read\n"
            "  argument 3       \"-s99\"\n"
            "    option         \"s\": sets the SL\n"
            "  argument 4       \"gone.txt\"\n"
            "    prefile        skipped without a word: it is missing\n");
  // The option stands between two prefiles and must still reach the reference user.
  EXPECT_NE(text.output.find("Reference user: SL 99,"), std::string::npos);
  // veldir's list forms are no ignored options; --json stays this program's own.
  const Outcome forms = explainIn(folder, {"FILES.HTM", "--html", "--utf8", "--title=Board"});
  // The option's letter is the character after the first dash, so each form that starts with two
  // dashes is reported with "-" as its letter, and only the effect tells them apart.
  EXPECT_EQ(rowsBetween(forms.output, "  argument 2", "  user.lst"),
            "  argument 2       \"--html\"\n"
            "    option         \"-\": writes the list as a web page\n"
            "  argument 3       \"--utf8\"\n"
            "    option         \"-\": writes the list as UTF-8 text\n"
            "  argument 4       \"--title=Board\"\n"
            "    option         \"-\": titles the web page and the JSON document\n");
  EXPECT_EQ(forms.output.find("Ignored"), std::string::npos) << forms.output;
  // It created nothing, and opened nothing for writing.
  EXPECT_FALSE(std::filesystem::exists(folder.path("FILES.TXT")));
  // header.txt is listed because this test wrote it after the board was built. Any further name
  // would be a file that one of the three runs created or changed.
  EXPECT_EQ(folder.changedFiles(), (std::vector<std::string>{"header.txt"}));
}

// Two separate findings decide about the list file: whether it can be made, and whether the guard
// allows it. Either one alone stops veldir: a folder is allowed but cannot be made, while
// data/OPEN.dir could be replaced but is refused.
TEST(ExplainRun, SaysWhenVeldirCouldNotMakeItsListFile) {
  struct ListFileCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string rows;  // from the list file's row to the first argument's or user.lst's
    // True where veldir would end with its message about the output file; this program's exit code
    // is then expected to be 1, otherwise 0.
    bool stops;
  };
  // In the last case OLD.TXT is both list file and prefile, so the same file that is allowed in
  // the first case is refused here: the guard judges it against the whole command line.
  const ListFileCase cases[] = {
      {"replaced",
       {"OLD.TXT"},
       "  list file        \"OLD.TXT\"\n"
       "    replaced       \"OLD.TXT\" is there and may be written\n"
       "    guard          allowed: it is none of the files the run reads\n",
       false},
      {"a folder",
       {"notes"},
       "  list file        \"notes\"\n"
       "    cannot be made \"notes\" is a folder\n"
       "    guard          allowed: it is none of the files the run reads\n",
       true},
      {"in a missing folder",
       {"nofolder/FILES.TXT"},
       "  list file        \"nofolder/FILES.TXT\"\n"
       "    cannot be made \"nofolder/FILES.TXT\" would be made in \"nofolder\", which is\n"
       "                   missing\n"
       "    guard          allowed: it is none of the files the run reads\n",
       true},
      {"a file the run reads",
       {"data/OPEN.dir"},
       "  list file        \"data/OPEN.dir\"\n"
       "    replaced       \"data/OPEN.dir\" is there and may be written\n"
       "    guard          refused: it is, or once made would be, a file the run reads\n"
       "                   (status.dat, uploads.dat, verbose.dat, user.lst, a directory\n"
       "                   file, a prefile)\n",
       true},
      {"a prefile",
       {"OLD.TXT", "OLD.TXT"},
       "  list file        \"OLD.TXT\"\n"
       "    replaced       \"OLD.TXT\" is there and may be written\n"
       "    guard          refused: it is, or once made would be, a file the run reads\n"
       "                   (status.dat, uploads.dat, verbose.dat, user.lst, a directory\n"
       "                   file, a prefile)\n",
       true},
  };
  // The line added to the board removes SHORT.dir. A missing directory file only makes veldir pass
  // over the base, where a short one would end its run, so any stop seen below is owed to the list
  // file.
  for (const ListFileCase& c : cases) {
    // A board veldir would list: the short directory file of kBoard's base 4 hidden by -s0.
    const BoardFolder folder(kBoard + "remove \"data/SHORT.dir\"\n");
    folder.writeFile("OLD.TXT", "last night's list\r\n");
    folder.makeDirectory("notes");
    // The test adds a file of its own after the board is built, so it compares everything before
    // and after the run. That also shows that OLD.TXT keeps its old text although the report calls
    // it "replaced".
    const std::map<std::string, std::string> before = folder.files();
    const Outcome outcome = explainIn(folder, c.arguments);
    // The row that follows the list file depends on the command line: a second argument brings its
    // own row, otherwise user.lst comes next.
    const std::string end = c.arguments.size() > 1 ? "  argument 2" : "  user.lst";
    EXPECT_EQ(rowsBetween(outcome.output, "  list file", end), c.rows) << c.name;
    const std::string stop =
        "veldir would stop with exit code 1: ** Unable to open output file \"" + c.arguments[0] +
        "\"\n";
    // Compares presence with expectation, so the stop must appear in the cases that stop and must
    // be absent in the one that does not.
    EXPECT_EQ(outcome.output.find(stop) != std::string::npos, c.stops) << outcome.output;
    EXPECT_EQ(outcome.exitCode, c.stops ? 1 : 0) << c.name;
    EXPECT_EQ(folder.files(), before) << c.name;
  }
}

TEST(ExplainRun, SaysWhereVeldirWouldStopBeforeTheBases) {
  // The board check alone, where no base can be walked; the rest of the report where uploads.dat
  // opens. Nothing goes to standard error: the report says it, and the exit code is 1.
  struct StopCase {
    const char* name;
    std::string board;
    // The row of the board check that tells what is wrong with the file, searched for together
    // with its newline.
    std::string fileRow;
    // The verdict that ends the board check. It is given without its newline, which is added when
    // it is searched for.
    std::string lastLine;
    // Whether the report goes on after the board check, which is told by the presence of its
    // totals line.
    bool bases;
  };
  // status.dat is cut to 5665 bytes, one less than its record of 5666, to test the exact limit. An
  // uploads.dat without bases still opens, so the rest of the report follows. In the last case the
  // data path has no slash at its end and so becomes the front part of the file name, which is why
  // verbose.dat is looked for in the current directory.
  const StopCase cases[] = {
      {"no status.dat", "status path=\"data/\"\nremove \"status.dat\"\n",
       "    does not open  \"status.dat\" is missing in the current directory\n",
       "veldir would stop with exit code 1: STATUS.DAT: File not found.\n", false},
      {"a short status.dat", "status path=\"data/\"\ntruncate \"status.dat\" 5665\n",
       "    opens          \"status.dat\", shorter than its first record (5666 bytes)\n",
       "veldir would stop with exit code 100: Runtime error 100 at 0003:0010.\n", false},
      {"no uploads.dat", "status path=\"data/\"\nremove \"data/uploads.dat\"\n",
       "    does not open  \"uploads.dat\" is missing in \"data\"\n",
       "veldir would stop with exit code 1: ** Error opening \"data/uploads.dat\"\n", false},
      {"an empty uploads.dat", "status path=\"data/\"\n",
       "    opens          \"data/uploads.dat\", shorter than its first record (237 bytes)\n",
       "veldir would stop with exit code 100: Runtime error 100 at 0002:0010.\n", true},
      {"a data path of glyphs", "status path=\"\\x01\"\nremove \"\\x01verbose.dat\"\n",
       "    does not open  \"\u263Averbose.dat\" is missing in the current directory\n",
       "veldir would stop with exit code 1: ** Error opening \"\u263Averbose.dat\"\n", true},
  };
  for (const StopCase& c : cases) {
    const BoardFolder folder(c.board);
    const Outcome outcome = explainIn(folder, {});
    // veldir's own code, 1 or 100 here, appears only in the text of the verdict; this program
    // answers 1 for each of these stops.
    EXPECT_EQ(outcome.exitCode, 1) << c.name;
    EXPECT_NE(outcome.output.find(c.fileRow), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(c.lastLine + "\n"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("Totals: ") != std::string::npos, c.bases) << c.name;
    EXPECT_EQ(outcome.errors, "") << c.name;
    // The same board once more as JSON, since a report cut short after the board check must still
    // be a complete document.
    const Outcome json = explainIn(folder, {"--json"});
    EXPECT_EQ(json.exitCode, 1) << c.name;
    EXPECT_EQ(jsonSyntaxError(json.output), "") << json.output;
    EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{}) << c.name;
  }
}

/// The board's files, with every open of one file, or every listing of one folder, failing with
/// a code, as they do once the system has no file descriptor (or no memory) left for them.
class RefusingFileSystem : public MachineFileSystem {
 public:
  // The refused path is compared letter by letter with the one asked for, so it has to be spelled
  // as the program builds it, such as "data/uploads.dat", or "data" without a slash for the
  // folder.
  RefusingFileSystem(const std::string& folder, std::string refused, int code)
      : MachineFileSystem(folder), refused_(std::move(refused)), code_(code) {}
  // Only the open is made to fail. Other questions about the same file still get the real answer,
  // so the program meets a file that looks usable and yet does not open.
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path == refused_) {
      error = code_;
      return nullptr;
    }
    return MachineFileSystem::openRecordFile(path, error);
  }
  // An empty optional means that the listing failed, which is not the same as a folder with
  // nothing in it. A refused name that is a file passes through here, and one that is a folder
  // passes through the open above.
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override {
    if (path == refused_) {
      error = code_;
      return std::nullopt;
    }
    return MachineFileSystem::listDirectory(path, error);
  }

 private:
  std::string refused_;
  int code_;
};

// Each case is run twice on one file system object, first through the check and then through
// veldir itself, so the expected verdict is tested against the program it speaks about.
TEST(ExplainRun, PredictsTheEndOfARunThatTheSystemFails) {
  // An open or a folder listing that fails for a reason of the system ends veldir's run with the
  // runtime failure of its code; one that fails for a reason of the board does not. The check's
  // verdict is what veldir, run on the same files, then does.
  const std::string exact =
      "status path=\"data/\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";
  // With the file renamed, "MAIN.dir" no longer stands in the folder as spelled where case
  // matters, so finding it needs a listing of "data". That listing is what the last two cases make
  // fail.
  const std::string lowerCase = exact + "rename \"data/MAIN.dir\" \"data/main.dir\"\n";
  struct Case {
    std::string board;
    std::string refused;
    int code;
    std::string fileRow;
    std::string verdict;
  };
  // The expected texts hold the numbers that Linux gives these errors: EMFILE 24, EIO 5, EACCES 13
  // and ENOMEM 12. EACCES is the one treated as a reason of the board: for uploads.dat it leads to
  // veldir's own message and exit code 1, and for the folder listing the base is merely passed
  // over.
  const Case cases[] = {
      {exact, "data/uploads.dat", EMFILE,
       "  uploads.dat      \"data/uploads.dat\"\n    does not open  \"data/uploads.dat\": error "
       "24\n",
       "veldir would stop with exit code 24: Runtime error 024 at 0002:0070."},
      {exact, "data/verbose.dat", EIO,
       "  verbose.dat      \"data/verbose.dat\"\n    does not open  \"data/verbose.dat\": error "
       "5\n",
       "veldir would stop with exit code 5: Runtime error 005 at 0002:0074."},
      {exact, "data/uploads.dat", EACCES,
       // The access check allows what the open refused: the error is all the check can show.
       "    does not open  \"data/uploads.dat\": error 13\n",
       "veldir would stop with exit code 1: ** Error opening \"data/uploads.dat\""},
      {lowerCase, "data", ENOMEM,
       "  base 0           \"data/MAIN.dir\"\n    not resolved   a folder on the way could not be "
       "listed: error 12\n    so             veldir ends its run on it\n",
       "veldir would stop with exit code 12: Runtime error 012 at 0001:0B20."},
      // A folder that may not be read finds names as they stand only.
      {lowerCase, "data", EACCES, "    so             the base is passed over\n",
       "veldir would list 0 entries and exit with code 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused + " failing with " + std::to_string(c.code));
    const BoardFolder folder(c.board);
    // explainIn is not used here because it builds a plain file system of its own, and the failure
    // has to come from this one.
    RefusingFileSystem files(folder.path(), c.refused, c.code);
    MachineListFileProbe listFileProbe(files);
    const FixedClock clock({2024, 6, 15, 6}, {12, 0, 0, 0});
    const FixedSteadyClock steadyClock;
    StringSink output;
    StringSink errors;
    const int exitCode = runExplain({}, files, listFileProbe, clock, steadyClock, output, errors);
    // The expected exit code is read from the verdict's own wording: one that says "would stop"
    // goes with 1, one that says "would list" goes with 0.
    EXPECT_EQ(exitCode, c.verdict.find(" stop ") != std::string::npos ? 1 : 0);
    EXPECT_NE(output.text().find(c.fileRow), std::string::npos) << output.text();
    // A newline on both sides makes the verdict match a whole line and not just a part of one.
    EXPECT_NE(output.text().find("\n" + c.verdict + "\n"), std::string::npos) << output.text();
    EXPECT_EQ(errors.text(), "");

    testing::InProcessRun veldir;
    // Uses the same files object, so veldir meets exactly the failure that the check was given.
    const int veldirExit = veldir.run({"FILES.TXT"}, files);
    // Built from the exit code veldir really gave, so a verdict that names another code fails the
    // comparison below.
    const std::string stops =
        "veldir would stop with exit code " + std::to_string(veldirExit) + ": ";
    if (veldirExit == 0) {
      // A run that ends with 0 leaves only the case where the base is passed over; its one entry
      // is then not listed, hence 0 entries.
      EXPECT_EQ(c.verdict, "veldir would list 0 entries and exit with code 0")
          << veldir.transcript();
    } else {
      // Must stop the test on failure: it proves that the verdict is at least as long as stops,
      // and substr below would throw if it were shorter.
      ASSERT_TRUE(c.verdict.starts_with(stops)) << veldir.transcript();
      // What is left of the verdict behind the exit code is veldir's message, such as "Runtime
      // error 024 at 0002:0070.", and the last line veldir printed must end with it.
      EXPECT_TRUE(testing::lastLine(veldir.transcript()).ends_with(c.verdict.substr(stops.size())))
          << veldir.transcript();
    }
  }
}

TEST(ExplainRun, GoesOnPastTheFirstStopAndTellsTheRest) {
  // The first base's directory file fails for a reason of the system: veldir would end its run
  // there, and the report still explains the bases after it.
  const BoardFolder folder(
      "status path=\"data/\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n"
      "base \"More\" file=\"MORE\"\n  entry \"B.ZIP\" \"b\"\n  entry \"C.ZIP\" \"c\"\n");
  // Only the first base's file fails. The second must open normally, which shows that the check
  // does not end where veldir would.
  RefusingFileSystem files(folder.path(), "data/MAIN.dir", EIO);
  MachineListFileProbe listFileProbe(files);
  const FixedClock clock({2024, 6, 15, 6}, {12, 0, 0, 0});
  const FixedSteadyClock steadyClock;
  StringSink output;
  StringSink errors;
  EXPECT_EQ(runExplain({}, files, listFileProbe, clock, steadyClock, output, errors), 1);
  EXPECT_EQ(errors.text(), "");
  const std::string& report = output.text();
  EXPECT_NE(
      report.find("  base 0           \"data/MAIN.dir\"\n    does not open  "
                  "\"data/MAIN.dir\": error 5\n    so             veldir ends its run on it\n"),
      std::string::npos)
      << report;
  // The 2 entries prove that the second file was really read, and not just named, after the
  // failure of the first.
  EXPECT_NE(report.find("  base 1           \"data/MORE.dir\"\n    opens          "
                        "\"data/MORE.dir\", 2 entries listed\n"),
            std::string::npos)
      << report;

  // The stop is the one veldir's own run ends with on the same files.
  testing::InProcessRun veldir;
  const int veldirExit = veldir.run({"FILES.TXT"}, files);
  // The exit code of a run ended by the system is the system's error number itself.
  EXPECT_EQ(veldirExit, EIO);
  // The newline in front ties the match to the start of a line, and the words at the end make sure
  // that the stop is a runtime error. The address after them is left open here and is checked
  // against veldir's own output.
  const std::string stops =
      "\nveldir would stop with exit code " + std::to_string(veldirExit) + ": Runtime error ";
  const std::size_t at = report.find(stops);
  ASSERT_NE(at, std::string::npos) << report;
  // Steps back over "Runtime error ", 14 characters, which stops had taken in, so that the message
  // starts with those words.
  const std::size_t from = at + stops.size() - std::string("Runtime error ").size();
  // Runs up to the end of the line, so later parts of the report do not get into the message.
  const std::string message = report.substr(from, report.find('\n', from) - from);
  EXPECT_TRUE(testing::lastLine(veldir.transcript()).ends_with(message)) << message << "\n"
                                                                         << veldir.transcript();
}

// Unlike the failure tested with --help, this one meets a full report on a board that has a
// predicted stop as well. Both lead to exit code 1, so the message on standard error is what tells
// them apart.
TEST(ExplainRun, StopsWithAMessageWhenTheOutputFails) {
  const BoardFolder folder(kBoard);
  const Outcome outcome = explainIn(folder, {}, 28);
  EXPECT_EQ(outcome.exitCode, 1);
  // The failed write leaves nothing in the sink, so no part of a report can be taken for the
  // whole.
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.errors, "veldir-explain: cannot write the report (error 28)\n");
}

}  // namespace
}  // namespace veldir
