// One board run night after night with --history, the clock moved a day at a time: files added,
// removed, hidden for a night, a base closed and reopened, a file uploaded again under its name.
// Each night's --new=0 and --new=7 lists must be, whole, the list a run without the history
// writes of the same board cut down to the entries that are new, with the same screen; the page
// and the JSON document must show the same list and count it; the history is compared whole.
// Two bases on one directory file list its new files each, and the history holds them once.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board_description.h"
#include "support/in_process_run.h"
#include "support/json_value.h"
#include "support/list_form_text.h"
#include "support/memory_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::MemoryBoard;

/// A base as the board holds it on one night.
struct Base {
  std::string name;
  std::string file;
  bool closed = false;  // no reference caller may enter it
  std::vector<std::string> entries;
};

/// The board's description, each entry kept where keep says ("FILE/NAME").
std::string describe(const std::vector<Base>& bases,
                     const std::optional<std::set<std::string>>& keep = std::nullopt) {
  std::string text = "status path=\"\"\n";
  std::set<std::string> written;
  for (const Base& base : bases) {
    // A second base on one directory file shares the file the first one wrote.
    const bool shared = !written.insert(base.file).second;
    text += "base \"" + base.name + "\" file=\"" + base.file + "\"" +
            (base.closed ? " access=\"S255\"" : "") + (shared ? " nodir" : "") + "\n";
    if (shared) continue;
    for (const std::string& entry : base.entries) {
      if (keep && !keep->contains(base.file + "/" + entry)) continue;
      text += "  entry \"" + entry + "\" \"the file " + entry + "\" blocks=3\n";
    }
  }
  return text;
}

/// The list and screen a run without a history writes of the board cut down to keep.
struct Plain {
  std::string list;
  std::string transcript;
};

Plain plainRun(const std::vector<Base>& bases, const std::set<std::string>& keep) {
  MemoryBoard board(describe(bases, keep));
  InProcessRun run;
  EXPECT_EQ(run.run({"L.TXT"}, board), 0);
  return {board.readFile("L.TXT").value_or("(none)"), run.transcript()};
}

/// The entries of a JSON document's bases, and what it says it counted and listed.
struct DocumentCounts {
  long long entries = 0;
  long long counted = -1;
  long long listed = -1;
};

DocumentCounts countsOf(const std::string& document) {
  DocumentCounts counts;
  const testing::ParsedJson parsed = testing::parseJson(document);
  if (!parsed.value) return counts;
  if (const auto* counted = parsed.value->get("countedEntries"))
    counts.counted = counted->integer();
  if (const auto* listed = parsed.value->get("entryCount")) counts.listed = listed->integer();
  if (const auto* bases = parsed.value->get("bases")) {
    for (const testing::JsonValue& base : bases->items) {
      if (const auto* entries = base.get("entries"))
        counts.entries += static_cast<long long>(entries->items.size());
    }
  }
  return counts;
}

struct Night {
  std::vector<Base> board;
  std::set<std::string> newToday;
  std::set<std::string> newThisWeek;
  /// The history after the night's runs; empty: not compared that night.
  std::string history;
};

const std::string kCafe = "CAF\x82.TXT";  // a code page 437 letter, escaped in the history

std::vector<Night> nights() {
  const std::vector<Base> full = {{"Main", "MAIN", false, {"A.ZIP", "C.ZIP", "D.ZIP", "B.ZIP"}},
                                  {"Games", "GAMES", false, {"G1.ZIP", kCafe, "G2.ZIP"}},
                                  {"Archive", "ARCH", false, {"X1.ZIP", "X2.ZIP"}}};
  const std::set<std::string> all = {"MAIN/A.ZIP",   "MAIN/B.ZIP",   "MAIN/C.ZIP",
                                     "MAIN/D.ZIP",   "GAMES/G1.ZIP", "GAMES/" + kCafe,
                                     "GAMES/G2.ZIP", "ARCH/X1.ZIP",  "ARCH/X2.ZIP"};
  return {
      // 15 June: no history yet, every file is new.
      {{{"Main", "MAIN", false, {"A.ZIP", "B.ZIP"}},
        {"Games", "GAMES", false, {"G1.ZIP", kCafe}},
        {"Archive", "ARCH", false, {"X1.ZIP"}}},
       {"MAIN/A.ZIP", "MAIN/B.ZIP", "GAMES/G1.ZIP", "GAMES/" + kCafe, "ARCH/X1.ZIP"},
       {"MAIN/A.ZIP", "MAIN/B.ZIP", "GAMES/G1.ZIP", "GAMES/" + kCafe, "ARCH/X1.ZIP"},
       "veldir-history 1\n"
       "MAIN\tA.ZIP\t2024-06-15\t2024-06-15\n"
       "MAIN\tB.ZIP\t2024-06-15\t2024-06-15\n"
       "GAMES\tG1.ZIP\t2024-06-15\t2024-06-15\n"
       "GAMES\tCAF\\x82.TXT\t2024-06-15\t2024-06-15\n"
       "ARCH\tX1.ZIP\t2024-06-15\t2024-06-15\n"
       "end 5\n"},
      // 16 June: C added.
      {{{"Main", "MAIN", false, {"A.ZIP", "B.ZIP", "C.ZIP"}},
        {"Games", "GAMES", false, {"G1.ZIP", kCafe}},
        {"Archive", "ARCH", false, {"X1.ZIP"}}},
       {"MAIN/C.ZIP"},
       {"MAIN/A.ZIP", "MAIN/B.ZIP", "MAIN/C.ZIP", "GAMES/G1.ZIP", "GAMES/" + kCafe, "ARCH/X1.ZIP"},
       ""},
      // 17 June: B removed, D added, G1 hidden for the night, the archive closed.
      {{{"Main", "MAIN", false, {"A.ZIP", "C.ZIP", "D.ZIP"}},
        {"Games", "GAMES", false, {kCafe}},
        {"Archive", "ARCH", true, {"X1.ZIP"}}},
       {"MAIN/D.ZIP"},
       {"MAIN/A.ZIP", "MAIN/C.ZIP", "MAIN/D.ZIP", "GAMES/" + kCafe},
       "veldir-history 1\n"
       "MAIN\tA.ZIP\t2024-06-15\t2024-06-17\n"
       "MAIN\tC.ZIP\t2024-06-16\t2024-06-17\n"
       "MAIN\tD.ZIP\t2024-06-17\t2024-06-17\n"
       "MAIN\tB.ZIP\t2024-06-15\t2024-06-16\n"
       "GAMES\tCAF\\x82.TXT\t2024-06-15\t2024-06-17\n"
       "GAMES\tG1.ZIP\t2024-06-15\t2024-06-16\n"
       "ARCH\tX1.ZIP\t2024-06-15\t2024-06-16\n"
       "end 7\n"},
      // 18 June: B uploaded again under its name, G1 back, G2 added; the archive still closed.
      {{full[0], full[1], {"Archive", "ARCH", true, {"X1.ZIP"}}},
       {"GAMES/G2.ZIP"},
       {"MAIN/A.ZIP", "MAIN/B.ZIP", "MAIN/C.ZIP", "MAIN/D.ZIP", "GAMES/G1.ZIP", "GAMES/" + kCafe,
        "GAMES/G2.ZIP"},
       ""},
      // 19 June: the archive reopened, with X2 added.
      {full, {"ARCH/X2.ZIP"}, all, ""},
      // 20 to 22 June: nothing new; the first files are still of the last 7 days.
      {full, {}, all, ""},
      {full, {}, all, ""},
      {full, {}, all, ""},
      // 23 June: the files of the 15th are 8 days old.
      {full,
       {},
       {"MAIN/C.ZIP", "MAIN/D.ZIP", "GAMES/G2.ZIP", "ARCH/X2.ZIP"},
       "veldir-history 1\n"
       "MAIN\tA.ZIP\t2024-06-15\t2024-06-23\n"
       "MAIN\tC.ZIP\t2024-06-16\t2024-06-23\n"
       "MAIN\tD.ZIP\t2024-06-17\t2024-06-23\n"
       "MAIN\tB.ZIP\t2024-06-15\t2024-06-23\n"
       "GAMES\tG1.ZIP\t2024-06-15\t2024-06-23\n"
       "GAMES\tCAF\\x82.TXT\t2024-06-15\t2024-06-23\n"
       "GAMES\tG2.ZIP\t2024-06-18\t2024-06-23\n"
       "ARCH\tX1.ZIP\t2024-06-15\t2024-06-23\n"
       "ARCH\tX2.ZIP\t2024-06-19\t2024-06-23\n"
       "end 9\n"},
  };
}

std::string countLine(std::size_t count, int days) {
  return "veldir: the list holds " + std::to_string(count) +
         (count == 1 ? " new file" : " new files") + " (first listed " +
         (days == 0 ? std::string("today") : "at most " + std::to_string(days) + " days ago") +
         ")\n";
}

TEST(HistoryNights, EachNightListsWhatIsNewInEveryForm) {
  testing::MemoryFileSystem files;
  const std::vector<Night> table = nights();
  for (std::size_t n = 0; n < table.size(); ++n) {
    const Night& night = table[n];
    const int day = 15 + static_cast<int>(n);
    SCOPED_TRACE("June " + std::to_string(day));
    loadBoard(files, parseBoardDescription(describe(night.board)));
    const CalendarDate date{2024, 6, day, (6 + day - 15) % 7};
    for (const auto& [days, expected] :
         {std::pair{0, night.newToday}, std::pair{7, night.newThisWeek}}) {
      SCOPED_TRACE("--new=" + std::to_string(days));
      const Plain plain = plainRun(night.board, expected);
      InProcessRun run(date);
      ASSERT_EQ(run.run({"L.TXT", "--history=H.TXT", "--new=" + std::to_string(days)}, files), 0)
          << run.errors();
      EXPECT_EQ(files.readFile("L.TXT"), plain.list);
      EXPECT_EQ(run.transcript(), plain.transcript);
      const std::string started =
          n == 0 && days == 0
              ? "veldir: History file \"H.TXT\" did not exist: it starts tonight, and every file "
                "is new\n"
              : "";
      EXPECT_EQ(run.errors(), started + countLine(expected.size(), days));
      for (const std::string form : {"--html", "--json"}) {
        SCOPED_TRACE(form);
        InProcessRun formRun(date);
        ASSERT_EQ(
            formRun.run({"F.TXT", form, "--history=H.TXT", "--new=" + std::to_string(days)}, files),
            0);
        const std::string formList = files.readFile("F.TXT").value_or("");
        EXPECT_EQ(testing::listFormMismatch(form, formList, plain.list), "");
        if (form == std::string("--json")) {
          const DocumentCounts counts = countsOf(formList);
          const auto size = static_cast<long long>(expected.size());
          EXPECT_EQ(counts.entries, size);
          EXPECT_EQ(counts.counted, size);
          EXPECT_EQ(counts.listed, size);
        }
      }
    }
    if (!night.history.empty()) {
      EXPECT_EQ(files.readFile("H.TXT"), night.history);
    }
    // A run without the history lists everything, as ever, and leaves the history alone.
    const std::optional<std::string> history = files.readFile("H.TXT");
    InProcessRun plainNight(date);
    ASSERT_EQ(plainNight.run({"P.TXT"}, files), 0);
    std::set<std::string> everything;
    for (const Base& base : night.board) {
      for (const std::string& entry : base.entries)
        everything.insert(base.file + "/" + entry);
    }
    EXPECT_EQ(files.readFile("P.TXT"), plainRun(night.board, everything).list);
    EXPECT_EQ(files.readFile("H.TXT"), history);
  }
}

TEST(HistoryNights, TwoBasesOnOneDirectoryFileShareItsEntries) {
  testing::MemoryFileSystem files;
  const struct {
    std::vector<std::string> entries;
    std::set<std::string> newToday;
    std::string history;
  } nights[] = {
      {{"A.ZIP"}, {"MAIN/A.ZIP"}, "veldir-history 1\nMAIN\tA.ZIP\t2024-06-15\t2024-06-15\nend 1\n"},
      {{"A.ZIP", "B.ZIP"},
       {"MAIN/B.ZIP"},
       "veldir-history 1\nMAIN\tA.ZIP\t2024-06-15\t2024-06-16\n"
       "MAIN\tB.ZIP\t2024-06-16\t2024-06-16\nend 2\n"},
  };
  int day = 15;
  for (const auto& night : nights) {
    SCOPED_TRACE("June " + std::to_string(day));
    const std::vector<Base> board = {{"Main", "MAIN", false, night.entries},
                                     {"Mirror", "MAIN", false, night.entries}};
    loadBoard(files, parseBoardDescription(describe(board)));
    InProcessRun run(CalendarDate{2024, 6, day, (6 + day - 15) % 7});
    ASSERT_EQ(run.run({"L.TXT", "--history=H.TXT", "--new=0"}, files), 0) << run.errors();
    // Each base lists the new file: the list holds it twice.
    EXPECT_EQ(files.readFile("L.TXT"), plainRun(board, night.newToday).list);
    EXPECT_NE(run.errors().find(countLine(2, 0)), std::string::npos) << run.errors();
    EXPECT_EQ(files.readFile("H.TXT"), night.history);
    ++day;
  }
}

}  // namespace
}  // namespace veldir
