// veldir-explain given veldir's command line with --history and --new: the history read or
// started, its version and entries, refused with veldir's own line, and how many entries are new;
// each case checked against veldir's own run on the same files, and nothing locked, created or
// replaced by the report.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explain/explain_program.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/history_file.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_probe.h"
#include "replacement/list_file_replacement.h"
#include "support/board_folder.h"
#include "support/in_process_run.h"
#include "support/json_syntax.h"

namespace veldir {
namespace {

using testing::BoardFolder;

// One base of three files; the history knows two of them, one first listed two weeks ago and
// one yesterday (the runs are on 15 June 2024).
const std::string kBoard =
    "status path=\"data/\"\n"
    "base \"General\" file=\"GENERAL\"\n"
    "  entry \"ONE.ZIP\" \"one\"\n"
    "  entry \"TWO.ZIP\" \"two\"\n"
    "  entry \"THREE.ZIP\" \"three\"\n";
// Four fields separated by tabs; the damaged case drops one from TWO.ZIP's line and expects "3
// fields, not 4". The first date lies 14 days before the run's 15 June, so ONE.ZIP is too old for
// --new=7 and is not counted. The line break belongs to the constant, so that records can be
// joined as they are.
const std::string kOneLine = "GENERAL\tONE.ZIP\t2024-06-01\t2024-06-14\n";
// First listed one day before the run: inside --new=7, outside --new=0. THREE.ZIP has no record at
// all and counts as first listed today, which gives 2 of 3 entries for --new=7 and 1 of 3 for
// --new=0.
const std::string kTwoLine = "GENERAL\tTWO.ZIP\t2024-06-14\t2024-06-14\n";
// The number after "end" matches the records above it, here 2; a record added here needs a new
// count. The string is built when the program starts, from the two constants above, so it has to
// stay below them in this file.
const std::string kSound = "veldir-history 1\n" + kOneLine + kTwoLine + "end 2\n";

// What one explainIn call leaves behind, copied out of the sinks and the counting file system,
// which are gone when that call returns.
struct Outcome {
  // Starts at a value that no test expects, so an outcome that was not filled in cannot pass as a
  // run that ended well.
  int exitCode = -1;
  std::string output;
  std::string errors;
  /// The turns asked for on a history, and the new histories asked for.
  int turns = 0;
  int created = 0;
};

/// The machine's files, counting what is asked of the history beyond reading it.
class CountingFiles : public MachineFileSystem {
 public:
  using MachineFileSystem::MachineFileSystem;
  // Counts the request before passing it on, so a turn that is asked for and not obtained counts
  // too. The machine's own answer and error go back unchanged.
  std::unique_ptr<HistoryTurn> takeHistoryTurn(const std::string& path, int& error) override {
    ++turns;
    return MachineFileSystem::takeHistoryTurn(path, error);
  }
  // Also counted before the attempt. Comparing the folder before and after would miss a new
  // history that was made and removed again within the run; this count does not.
  std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error) override {
    ++created;
    return MachineFileSystem::createHistoryFile(path, error);
  }
  // Both counters run for the life of the object. explainIn makes a new object for each call, so
  // they hold the requests of a single report.
  int turns = 0;
  int created = 0;
};

/// veldir-explain in the board's folder on 15 June 2024, the history read as its entry reads it.
Outcome explainIn(const BoardFolder& folder, const std::vector<std::string>& arguments) {
  // The date has to be fixed, because the expected counts depend on the distance from it to the
  // dates in kSound: 14 days for ONE.ZIP and 1 day for TWO.ZIP.
  const FixedClock clock({2024, 6, 15, 6}, {12, 0, 0, 0});
  const FixedSteadyClock steadyClock;
  // Rooted at the board's folder, as the file system of veldir's own run is further down, so that
  // both programs look up names such as "H.TXT" in the same place.
  CountingFiles files(folder.path());
  // The same preparation that veldir-explain's main makes before runExplain; keep the two alike,
  // or the tests exercise another setup than the program. What main does for a read-only board is
  // not repeated here, so that setting of the environment does not change the record file rights
  // used in the tests.
  readHistoriesIn(files);
  // Built on the counting file system, so it has to be declared after it.
  MachineListFileProbe listFileProbe(files);
  // Report and messages go to separate sinks, which lets the tests require that nothing at all was
  // said on errors.
  StringSink output;
  StringSink errors;
  Outcome outcome;
  // runExplain turns a stopped report and a RunEnd into a message and an exit code itself, so
  // there is nothing of that kind to catch here.
  outcome.exitCode =
      runExplain(arguments, files, listFileProbe, clock, steadyClock, output, errors);
  outcome.output = output.text();
  outcome.errors = errors.text();
  // The counters can be read only now, since they are filled while runExplain works.
  outcome.turns = files.turns;
  outcome.created = files.created;
  return outcome;
}

/// The report's rows from the one starting with first up to the one starting with end.
std::string rowsBetween(const std::string& report, const std::string& first,
                        const std::string& end) {
  // The line break in front ties the search to the start of a row, so the same words inside a row
  // do not match. It also means that the report's very first row cannot be found this way.
  const std::size_t from = report.find("\n" + first);
  // Starts one past the line break just found, so that the end row is looked for after it. If
  // nothing was found, the sum wraps round to 0 and the search runs over the whole report, which
  // does no harm because the next line returns anyway.
  const std::size_t to = report.find("\n" + end, from + 1);
  // Each case expects at least one row, so an empty answer shows up as a failed comparison.
  if (from == std::string::npos || to == std::string::npos) return "";
  // Leaves out the line break before the first row and keeps the one that closes the last row. In
  // "A\n  history x\n  user.lst" from is 1 and to is 13: 12 characters from position 2, which is "
  // history x\n".
  return report.substr(from + 1, to - from);
}

/// The JSON report's history member, up to the end of its object.
std::string historyMember(const std::string& json) {
  // The brace is part of what is looked for, so a history member that is not an object gives an
  // empty string.
  const std::size_t from = json.find("\"history\":{");
  if (from == std::string::npos) return "";
  // Cuts at the first closing brace, which is the object's own only while it holds no inner object
  // and no brace in a string. The + 1 keeps that brace in the result. A new nested member in the
  // report would need another way to find the end.
  return json.substr(from, json.find('}', from) + 1 - from);
}

// The cases fill these fields by position, so their order here must match the lists below. The
// refused cases leave out the last field, which then stays 0 and is not used.
struct HistoryCase {
  const char* name;
  std::vector<std::string> arguments;  // after the list file
  // Puts the history in place, or leaves it out, in a folder made for the case. It returns
  // nothing, which the ASSERT_EQ in the FIFO case needs; a failed assertion there leaves just that
  // function, and the loop goes on with the case.
  std::function<void(const BoardFolder&)> make;
  /// The report's history rows, and the JSON report's history member.
  std::string rows;
  // Runs from the "history" key to its closing brace. The newDays member is there when a valid
  // --new goes with --history, even if the history itself is refused, as in the damaged case;
  // newEntries and ofEntries need a history that was read or started.
  std::string json;
  /// veldir's own run: its exit code, and the line it ends with (a refusal on standard error, a
  /// fatal report on the screen) or, with --new, its line on the new files.
  int exitCode;
  // Used twice for a refusal: as the end of the report's outcome line and as the text to find in
  // veldir's own output. Empty means that veldir must say nothing about new files.
  std::string veldirLine;
  /// The entries the report says veldir would list, where it lists.
  int listed = 0;
};

// Each case makes three runs over one folder: the text report, the JSON report, and veldir itself.
// The first two must leave the folder as it was, since veldir's run has to meet the same files for
// the comparison to mean anything.
TEST(ExplainHistory, SaysWhatHistoryAndNewWillDoAsVeldirDoesIt) {
  // Makes a step that writes the given text as H.TXT. The text is captured by value because the
  // step is called in the loop, long after this function's own parameter is gone.
  const auto history = [](std::string text) {
    return [text](const BoardFolder& b) { b.writeFile("H.TXT", text); };
  };
  // Leaves H.TXT absent. That starts a new history in one case; the other cases using it name a
  // file the board already has, or give no --history.
  const auto nothing = [](const BoardFolder&) {};
  // Two kinds of refusal are covered. A history that cannot be used ends with exit code 1 and its
  // name is reported; a wrong --new ends with exit code 2 before any history is looked at, so the
  // name is null even where --history was given. 3651 is the first number above the allowed 3650.
  // The --new=0 case gives its options in the other order, with --new first.
  const HistoryCase cases[] = {
      {"sound, --new=7",
       {"--history=H.TXT", "--new=7"},
       history(kSound),
       "  history          \"H.TXT\"\n"
       "    read           format version 1, 2 entries\n"
       "    new            2 of 3 entries (first listed at most 7 days before today):\n"
       "                   veldir lists only those\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"read\",\"version\":1,\"entries\":2,"
       "\"newDays\":7,\"newEntries\":2,\"ofEntries\":3}",
       0,
       "veldir: the list holds 2 new files (first listed at most 7 days ago)",
       2},
      {"sound, --new=0",
       {"--new=0", "--history=H.TXT"},
       history(kSound),
       "  history          \"H.TXT\"\n"
       "    read           format version 1, 2 entries\n"
       "    new            1 of 3 entries (first listed today): veldir lists only those\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"read\",\"version\":1,\"entries\":2,"
       "\"newDays\":0,\"newEntries\":1,\"ofEntries\":3}",
       0,
       "veldir: the list holds 1 new file (first listed today)",
       1},
      {"sound, no --new",
       {"--history=H.TXT"},
       history(kSound),
       "  history          \"H.TXT\"\n"
       "    read           format version 1, 2 entries\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"read\",\"version\":1,\"entries\":2}",
       0,
       "",
       3},
      {"missing, --new=7",
       {"--history=H.TXT", "--new=7"},
       nothing,
       "  history          \"H.TXT\"\n"
       "    started        \"H.TXT\" is not there: a new history is started: every file\n"
       "                   listed tonight is new (format version 1)\n"
       "    new            3 of 3 entries (first listed at most 7 days before today):\n"
       "                   veldir lists only those\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"started\",\"version\":1,\"entries\":0,"
       "\"newDays\":7,\"newEntries\":3,\"ofEntries\":3}",
       0,
       "veldir: the list holds 3 new files (first listed at most 7 days ago)",
       3},
      {"damaged",
       {"--history=H.TXT", "--new=7"},
       history("veldir-history 1\n" + kOneLine + "GENERAL\tTWO.ZIP\t2024-06-14\nend 2\n"),
       "  history          \"H.TXT\"\n"
       "    refused        exit code 1: ** History file \"H.TXT\", line 3: 3 fields, not 4\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"refused\",\"message\":\"** History file "
       "\\\"H.TXT\\\", line 3: 3 fields, not 4\",\"exitCode\":1,\"newDays\":7}",
       1,
       "** History file \"H.TXT\", line 3: 3 fields, not 4"},
      {"another version",
       {"--history=H.TXT"},
       history("veldir-history 2\n" + kOneLine + "end 1\n"),
       "  history          \"H.TXT\"\n"
       "    refused        exit code 1: ** History file \"H.TXT\", line 1: version 2 of\n"
       "                   the history format; this veldir reads version 1\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"refused\",\"message\":\"** History file "
       "\\\"H.TXT\\\", line 1: version 2 of the history format; this veldir reads version "
       "1\",\"exitCode\":1}",
       1,
       "** History file \"H.TXT\", line 1: version 2 of the history format; this veldir reads "
       "version 1"},
      {"a folder",
       {"--history=H.TXT"},
       [](const BoardFolder& b) { b.makeDirectory("H.TXT"); },
       "  history          \"H.TXT\"\n"
       "    refused        exit code 1: ** History file \"H.TXT\": a folder, not a regular\n"
       "                   file\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"refused\",\"message\":\"** History file "
       "\\\"H.TXT\\\": a folder, not a regular file\",\"exitCode\":1}",
       1,
       "** History file \"H.TXT\": a folder, not a regular file"},
      {"a FIFO",
       {"--history=H.TXT"},
       [](const BoardFolder& b) { ASSERT_EQ(mkfifo(b.path("H.TXT").c_str(), 0600), 0); },
       "  history          \"H.TXT\"\n"
       "    refused        exit code 1: ** History file \"H.TXT\": not a regular file (a\n"
       "                   FIFO, a device or a socket)\n",
       "\"history\":{\"name\":\"H.TXT\",\"verdict\":\"refused\",\"message\":\"** History file "
       "\\\"H.TXT\\\": not a regular file (a FIFO, a device or a socket)\",\"exitCode\":1}",
       1, "** History file \"H.TXT\": not a regular file (a FIFO, a device or a socket)"},
      {"a board file",
       {"--history=data/uploads.dat"},
       nothing,
       "  history          \"data/uploads.dat\"\n"
       "    refused        exit code 1: ** History file \"data/uploads.dat\": it is the\n"
       "                   list file or a file the run reads\n",
       "\"history\":{\"name\":\"data/uploads.dat\",\"verdict\":\"refused\",\"message\":\"** "
       "History file \\\"data/uploads.dat\\\": it is the list file or a file the run "
       "reads\",\"exitCode\":1}",
       1,
       "** History file \"data/uploads.dat\": it is the list file or a file the run reads"},
      {"--new without --history",
       {"--new=7"},
       nothing,
       "  history          not looked at\n"
       "    refused        exit code 2: veldir: --new=DAYS needs --history=FILE, the\n"
       "                   file that tells which files are new\n",
       "\"history\":{\"name\":null,\"verdict\":\"refused\",\"message\":\"veldir: --new=DAYS "
       "needs --history=FILE, the file that tells which files are new\",\"exitCode\":2}",
       2,
       "veldir: --new=DAYS needs --history=FILE, the file that tells which files are new"},
      {"bad DAYS",
       {"--history=H.TXT", "--new=3651"},
       history(kSound),
       "  history          not looked at\n"
       "    refused        exit code 2: veldir: --new=DAYS takes a whole number of days\n"
       "                   from 0 to 3650, not \"3651\"\n",
       "\"history\":{\"name\":null,\"verdict\":\"refused\",\"message\":\"veldir: --new=DAYS "
       "takes a whole number of days from 0 to 3650, not \\\"3651\\\"\",\"exitCode\":2}",
       2,
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"3651\""},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, because the case ends with a real run of veldir, which may write
    // the list file and the history.
    const BoardFolder folder(kBoard);
    c.make(folder);
    // The list file has to come first; the options of the case follow it in the order given.
    std::vector<std::string> arguments{"FILES.TXT"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    // Taken after the case's own file is in place, so that this file does not count as a change
    // made by the report.
    const std::map<std::string, std::string> before = folder.files();
    const Outcome text = explainIn(folder, arguments);
    // Added for the second report alone and taken off again below, because the same arguments then
    // go to veldir, and --json is an option of veldir-explain.
    arguments.push_back("--json");
    const Outcome json = explainIn(folder, arguments);
    arguments.pop_back();
    // The report's exit code tells only whether veldir would list or stop. Both of veldir's codes
    // 1 and 2 become 1 here; 2 is what veldir-explain returns for an argument it refuses itself.
    EXPECT_EQ(text.exitCode, c.exitCode == 0 ? 0 : 1);
    EXPECT_EQ(json.exitCode, text.exitCode);
    // A refused history is part of the report and not an error of veldir-explain, so errors stays
    // empty in the refused cases too.
    EXPECT_EQ(text.errors + json.errors, "");
    // The user.lst rows follow directly after those of the history in the text report, whatever
    // the verdict, so they mark where to stop. A change in the order of rows breaks this cut.
    EXPECT_EQ(rowsBetween(text.output, "  history", "  user.lst"), c.rows) << text.output;
    // An assertion that ends the test at once, so malformed JSON is shown as such and is not cut
    // up by historyMember.
    ASSERT_EQ(testing::jsonSyntaxError(json.output), "") << json.output;
    EXPECT_EQ(historyMember(json.output), c.json) << json.output;
    // The outcome as one unbroken line, unlike the history rows, which are wrapped. With listed 1
    // it reads "veldir would list 1 entry and exit with code 0", with 2 it says "2 entries"; a
    // refusal gives "veldir would stop with exit code 1: " and veldir's line.
    const std::string outcome =
        c.exitCode == 0 ? "veldir would list " + std::to_string(c.listed) +
                              (c.listed == 1 ? " entry" : " entries") + " and exit with code 0\n"
                        : "veldir would stop with exit code " + std::to_string(c.exitCode) + ": " +
                              c.veldirLine + "\n";
    // With a line break at both ends of the text looked for, the whole line has to match and not
    // just a part of it.
    EXPECT_NE(text.output.find("\n" + outcome), std::string::npos) << text.output;
    // The history options are no options veldir ignores.
    EXPECT_EQ(text.output.find("Ignored"), std::string::npos) << text.output;
    // No turn was waited for or taken, no new history asked for; nothing was created, replaced
    // or left beside the history.
    EXPECT_EQ(text.turns + text.created + json.turns + json.created, 0);
    // This check and the next must stay ahead of veldir's run below, which works in the same
    // folder and may really write there.
    EXPECT_EQ(folder.files(), before);
    EXPECT_FALSE(std::filesystem::exists(folder.path("FILES.TXT")));

    // veldir's own run on the same files ends as the report says.
    MachineFileSystem files(folder.path());
    // This run gets a plain machine file system: veldir itself may take a turn on the history, so
    // its requests are not to be counted.
    testing::InProcessRun veldir;
    // Compared with the exact code, so that 1 and 2 are told apart here, which the report's own
    // exit code does not do.
    EXPECT_EQ(veldir.run(arguments, files), c.exitCode) << veldir.errors();
    // A fatal report is on the screen, where a long one runs on to the next row.
    std::string said = c.exitCode == 1 ? veldir.transcript() : veldir.errors();
    // The breaks are removed without putting a space in their place, which joins the rows again.
    // The line on version 2 of the format, for example, is 93 characters long and is looked for as
    // one piece. Messages with exit code 2 come from standard error and are left as they are.
    if (c.exitCode == 1) std::erase_if(said, [](char ch) { return ch == '\r' || ch == '\n'; });
    if (!c.veldirLine.empty()) {
      // Looks for the line anywhere, because veldir may say other things before or after it.
      EXPECT_NE(said.find(c.veldirLine), std::string::npos) << said;
    } else {
      // Reached by the case without --new. The words are cut short so that both "1 new file" and
      // "2 new files" would be found.
      EXPECT_EQ(said.find("new file"), std::string::npos) << said;
    }
  }
}

// The whole of both reports for a sound history and --new=7, and for a history that is not
// there: the history's rows stand with the command line's, and the outcome counts the new
// entries alone, as veldir's list holds them.
TEST(ExplainHistory, WholeReportsOnAHistory) {
  // The flag decides whether kSound is written as H.TXT; the two strings are the complete output,
  // from the first character to the last line break.
  struct Whole {
    bool sound;
    std::string text;
    std::string json;
  };
  // Two counts stand side by side in the sound case. The outcome, and "entries" under "veldir" in
  // the JSON, say 2 because --new=7 leaves out ONE.ZIP; the directory file's rows and the totals
  // still say 3, as they count what the base holds. With no history file both are 3.
  const Whole cases[] = {
      {true,
       "Board check: the files veldir would open\n"
       "  status.dat       \"status.dat\"\n"
       "    opens          \"status.dat\"\n"
       "  list file        \"FILES.TXT\"\n"
       "    created        \"FILES.TXT\" is not there; its folder may be written\n"
       "    guard          allowed: it is none of the files the run reads\n"
       "  argument 2       \"--history=H.TXT\"\n"
       "    option         \"-\": keeps the history of when each file was first listed\n"
       "  argument 3       \"--new=7\"\n"
       "    option         \"-\": lists only the files first listed lately\n"
       "  history          \"H.TXT\"\n"
       "    read           format version 1, 2 entries\n"
       "    new            2 of 3 entries (first listed at most 7 days before today):\n"
       "                   veldir lists only those\n"
       "  user.lst         \"data/user.lst\"\n"
       "    not opened     veldir reads no user.lst; the list file may not be it\n"
       "  uploads.dat      \"data/uploads.dat\"\n"
       "    opens          \"data/uploads.dat\", 1 base\n"
       "  verbose.dat      \"data/verbose.dat\"\n"
       "    opens          \"data/verbose.dat\"\n"
       "  base 0           \"data/GENERAL.dir\"\n"
       "    opens          \"data/GENERAL.dir\", 3 entries listed\n"
       "veldir would list 2 entries and exit with code 0\n"
       "\n"
       "Drive: none (the data path \"data/\" names no drive)\n"
       "Reference user: SL 50, DSL 50, age 20, sex M\n"
       "AR flags: none\n"
       "\n"
       "Base 0: General\n"
       "  access condition \"\"\n"
       "    parenthesised             \"()\"\n"
       "    deleted &                 \"()\"\n"
       "    collapsed ^^              \"()\"\n"
       "    group \"()\" -> \"\"          \"\"\n"
       "  verdict          visible: no \"%\" is left\n"
       "  directory file   \"data/GENERAL.dir\"\n"
       "  listed           3 entries\n"
       "\n"
       "Totals: 1 base, 1 visible, 3 entries listed\n",
       "{\"boardCheck\":{\"files\":[\n"
       "{\"file\":\"status.dat\",\"formed\":\"status.dat\",\"resolvesTo\":\"status.dat\","
       "\"components\":[{\"formed\":\"status.dat\",\"entry\":\"status.dat\",\"rule\":\"exact\","
       "\"caseMatches\":[]}],\"verdict\":\"opens\"},\n"
       "{\"file\":\"user.lst\",\"formed\":\"data/user.lst\",\"resolvesTo\":\"data/"
       "user.lst\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]}],\"verdict\":\"not opened\"},\n"
       "{\"file\":\"uploads.dat\",\"formed\":\"data/uploads.dat\",\"resolvesTo\":\"data/"
       "uploads.dat\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"uploads.dat\",\"entry\":\"uploads.dat\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\",\"bases\":1},\n"
       "{\"file\":\"verbose.dat\",\"formed\":\"data/verbose.dat\",\"resolvesTo\":\"data/"
       "verbose.dat\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"verbose.dat\",\"entry\":\"verbose.dat\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\"},\n"
       "{\"file\":\"directory "
       "file\",\"base\":0,\"formed\":\"data/GENERAL.dir\",\"resolvesTo\":\"data/"
       "GENERAL.dir\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"GENERAL.dir\",\"entry\":\"GENERAL.dir\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\",\"entries\":3,\"passedOver\":false}\n"
       "],\"hiddenBases\":0,\"veldir\":{\"stops\":false,\"entries\":2,\"exitCode\":0}},\n"
       "\"commandLine\":{\"listFile\":{\"name\":\"FILES.TXT\",\"verdict\":\"created\",\"guard\":"
       "\"allowed\"},\"arguments\":[{\"argument\":\"--history=H.TXT\",\"reads\":\"option\","
       "\"letter\":\"-\",\"effect\":\"keeps the history of when each file was first "
       "listed\"},{\"argument\":\"--new=7\",\"reads\":\"option\",\"letter\":\"-\",\"effect\":"
       "\"lists only the files first listed "
       "lately\"}],\"history\":{\"name\":\"H.TXT\",\"verdict\":\"read\",\"version\":1,\"entries\":"
       "2,\"newDays\":7,\"newEntries\":2,\"ofEntries\":3}},\n"
       "\"user\":{\"sl\":50,\"dsl\":50,\"age\":20,\"sex\":\"M\",\"arFlags\":\"\",\"userNumber\":0,"
       "\"ignoredOptions\":[]},\"drive\":null,\n"
       "\"bases\":[\n"
       "{\"number\":0,\"name\":\"General\",\"condition\":\"\",\"visible\":true,\"steps\":[{"
       "\"kind\":\"step\",\"step\":\"parenthesised\",\"text\":\"()\"},{\"kind\":\"step\",\"step\":"
       "\"deleted &\",\"text\":\"()\"},{\"kind\":\"step\",\"step\":\"collapsed "
       "^^\",\"text\":\"()\"},{\"kind\":\"group\",\"group\":\"()\",\"reduced\":\"\",\"text\":\"\"}]"
       ",\"directoryFile\":\"data/GENERAL.dir\",\"directory\":\"opened\",\"entries\":3}\n"
       "],\n"
       "\"totals\":{\"bases\":1,\"visible\":1,\"entries\":3}}\n"},
      {false,
       "Board check: the files veldir would open\n"
       "  status.dat       \"status.dat\"\n"
       "    opens          \"status.dat\"\n"
       "  list file        \"FILES.TXT\"\n"
       "    created        \"FILES.TXT\" is not there; its folder may be written\n"
       "    guard          allowed: it is none of the files the run reads\n"
       "  argument 2       \"--history=H.TXT\"\n"
       "    option         \"-\": keeps the history of when each file was first listed\n"
       "  argument 3       \"--new=7\"\n"
       "    option         \"-\": lists only the files first listed lately\n"
       "  history          \"H.TXT\"\n"
       "    started        \"H.TXT\" is not there: a new history is started: every file\n"
       "                   listed tonight is new (format version 1)\n"
       "    new            3 of 3 entries (first listed at most 7 days before today):\n"
       "                   veldir lists only those\n"
       "  user.lst         \"data/user.lst\"\n"
       "    not opened     veldir reads no user.lst; the list file may not be it\n"
       "  uploads.dat      \"data/uploads.dat\"\n"
       "    opens          \"data/uploads.dat\", 1 base\n"
       "  verbose.dat      \"data/verbose.dat\"\n"
       "    opens          \"data/verbose.dat\"\n"
       "  base 0           \"data/GENERAL.dir\"\n"
       "    opens          \"data/GENERAL.dir\", 3 entries listed\n"
       "veldir would list 3 entries and exit with code 0\n"
       "\n"
       "Drive: none (the data path \"data/\" names no drive)\n"
       "Reference user: SL 50, DSL 50, age 20, sex M\n"
       "AR flags: none\n"
       "\n"
       "Base 0: General\n"
       "  access condition \"\"\n"
       "    parenthesised             \"()\"\n"
       "    deleted &                 \"()\"\n"
       "    collapsed ^^              \"()\"\n"
       "    group \"()\" -> \"\"          \"\"\n"
       "  verdict          visible: no \"%\" is left\n"
       "  directory file   \"data/GENERAL.dir\"\n"
       "  listed           3 entries\n"
       "\n"
       "Totals: 1 base, 1 visible, 3 entries listed\n",
       "{\"boardCheck\":{\"files\":[\n"
       "{\"file\":\"status.dat\",\"formed\":\"status.dat\",\"resolvesTo\":\"status.dat\","
       "\"components\":[{\"formed\":\"status.dat\",\"entry\":\"status.dat\",\"rule\":\"exact\","
       "\"caseMatches\":[]}],\"verdict\":\"opens\"},\n"
       "{\"file\":\"user.lst\",\"formed\":\"data/user.lst\",\"resolvesTo\":\"data/"
       "user.lst\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]}],\"verdict\":\"not opened\"},\n"
       "{\"file\":\"uploads.dat\",\"formed\":\"data/uploads.dat\",\"resolvesTo\":\"data/"
       "uploads.dat\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"uploads.dat\",\"entry\":\"uploads.dat\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\",\"bases\":1},\n"
       "{\"file\":\"verbose.dat\",\"formed\":\"data/verbose.dat\",\"resolvesTo\":\"data/"
       "verbose.dat\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"verbose.dat\",\"entry\":\"verbose.dat\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\"},\n"
       "{\"file\":\"directory "
       "file\",\"base\":0,\"formed\":\"data/GENERAL.dir\",\"resolvesTo\":\"data/"
       "GENERAL.dir\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":\"exact\","
       "\"caseMatches\":[]},{\"formed\":\"GENERAL.dir\",\"entry\":\"GENERAL.dir\",\"rule\":"
       "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\",\"entries\":3,\"passedOver\":false}\n"
       "],\"hiddenBases\":0,\"veldir\":{\"stops\":false,\"entries\":3,\"exitCode\":0}},\n"
       "\"commandLine\":{\"listFile\":{\"name\":\"FILES.TXT\",\"verdict\":\"created\",\"guard\":"
       "\"allowed\"},\"arguments\":[{\"argument\":\"--history=H.TXT\",\"reads\":\"option\","
       "\"letter\":\"-\",\"effect\":\"keeps the history of when each file was first "
       "listed\"},{\"argument\":\"--new=7\",\"reads\":\"option\",\"letter\":\"-\",\"effect\":"
       "\"lists only the files first listed "
       "lately\"}],\"history\":{\"name\":\"H.TXT\",\"verdict\":\"started\",\"version\":1,"
       "\"entries\":0,\"newDays\":7,\"newEntries\":3,\"ofEntries\":3}},\n"
       "\"user\":{\"sl\":50,\"dsl\":50,\"age\":20,\"sex\":\"M\",\"arFlags\":\"\",\"userNumber\":0,"
       "\"ignoredOptions\":[]},\"drive\":null,\n"
       "\"bases\":[\n"
       "{\"number\":0,\"name\":\"General\",\"condition\":\"\",\"visible\":true,\"steps\":[{"
       "\"kind\":\"step\",\"step\":\"parenthesised\",\"text\":\"()\"},{\"kind\":\"step\",\"step\":"
       "\"deleted &\",\"text\":\"()\"},{\"kind\":\"step\",\"step\":\"collapsed "
       "^^\",\"text\":\"()\"},{\"kind\":\"group\",\"group\":\"()\",\"reduced\":\"\",\"text\":\"\"}]"
       ",\"directoryFile\":\"data/GENERAL.dir\",\"directory\":\"opened\",\"entries\":3}\n"
       "],\n"
       "\"totals\":{\"bases\":1,\"visible\":1,\"entries\":3}}\n"},
  };
  for (const Whole& c : cases) {
    SCOPED_TRACE(c.sound ? "sound" : "missing");
    const BoardFolder folder(kBoard);
    // Without this step H.TXT does not exist, which is the whole difference between the two cases.
    if (c.sound) folder.writeFile("H.TXT", kSound);
    // Compares the report in full, so a change of wording, spacing or order in a part that has
    // nothing to do with the history also has to be made in the strings above. Exit code and
    // errors are not looked at here; the first test checks them for the same options.
    EXPECT_EQ(explainIn(folder, {"FILES.TXT", "--history=H.TXT", "--new=7"}).output, c.text);
    // Runs in the same folder as the text report. In the missing case the verdict "started" can
    // come out a second time only because the first report did not create the history.
    EXPECT_EQ(explainIn(folder, {"FILES.TXT", "--history=H.TXT", "--new=7", "--json"}).output,
              c.json);
  }
}

}  // namespace
}  // namespace veldir
