/*
 * Runs whole nights of history updates over in-memory files and compares the bytes that come out.
 * The helper indexes the old history, takes each base through beginBase, firstListed, record and
 * endBase, then finishes and returns the new text, so that one night's result can serve as the
 * next night's old history. The table of cases, the month of nights and the large history go
 * through that helper. The two failure tests drive the classes directly, because they set up a
 * fault in the file state and check the exception that ends the run.
 */
#include "history/history_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

using namespace std::string_literals;

/// One base as tonight's listing meets it: its key and the names listed, each with the first
/// date the update must give it.
struct ListedBase {
  std::string key;
  // Recorded in this order, which on a base's first turn is also the order of their lines in the
  // new history. A name may come twice.
  std::vector<std::pair<std::string, std::string>> names;  // name, expected first listed
};

/// The new history after tonight's bases, given the old one's bytes (none: started tonight).
std::string update(const std::optional<std::string>& old, const std::string& today,
                   const std::vector<ListedBase>& bases) {
  auto oldState = std::make_shared<MemoryFileState>();
  MemoryFile oldFile(oldState);
  HistoryIndex index;
  if (old) {
    oldState->bytes = *old;
    HistoryDamage damage;
    int failure = 0;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(index.build(oldFile, damage, failure), HistoryReader::Step::kEnd) << damage.what;
  }
  auto newState = std::make_shared<MemoryFileState>();
  MemoryFile newFile(newState);
  HistoryWriter writer(newFile);
  // Without an old history the index stays as constructed and the file pointer is null, which is
  // how a history is started tonight.
  HistoryUpdate history(old ? &oldFile : nullptr, index, "history.txt", *parseIsoDate(today),
                        writer);
  for (const ListedBase& base : bases) {
    history.beginBase(base.key);
    for (const auto& [name, first] : base.names) {
      // Asked before record, as a caller would, so that a name the history lacks must already give
      // tonight's date while it has no entry. record must then agree.
      EXPECT_EQ(isoDateText(history.firstListed(name)), first) << base.key << " " << name;
      EXPECT_EQ(isoDateText(history.record(name)), first) << base.key << " " << name;
    }
    history.endBase();
  }
  // The writer holds its text in a buffer, so the new file's bytes are complete only after this
  // call.
  history.finish();
  return newState->bytes;
}

TEST(HistoryUpdate, MergesTonightsListingWithTheHistory) {
  struct Case {
    const char* name;
    std::optional<std::string> old;
    std::string today;
    std::vector<ListedBase> bases;
    std::string expected;
  };
  const std::string head = "veldir-history 1\n";
  // Whole files are compared, so the order of lines counts too. For the 60-day rule with tonight
  // at 2027-01-04: a last listing on 2026-11-05 is 30 + 30 = 60 days back and stays, one on
  // 2026-11-04 is 61 days back and goes. Where the old history holds A1 on two lines, first listed
  // 2026-12-01 and 2026-11-01, the earlier date is expected. Of the hostile names, "A\r\n" and
  // "A\r" differ only by a final byte, and the s suffix on "\x82\0" keeps its zero byte in the
  // string.
  const Case cases[] = {
      {"started tonight",
       std::nullopt,
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2027-01-04"}, {"B.ZIP", "2027-01-04"}}}, {"EMPTY.DIR", {}}},
       head + "GEN.DIR\tA.ZIP\t2027-01-04\t2027-01-04\n"
              "GEN.DIR\tB.ZIP\t2027-01-04\t2027-01-04\nend 2\n"},
      {"listed again keeps its first date; a new one is new tonight",
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03\nend 1\n",
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2026-12-01"}, {"C.ZIP", "2027-01-04"}}}},
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-04\n"
              "GEN.DIR\tC.ZIP\t2027-01-04\t2027-01-04\nend 2\n"},
      {"not listed: kept 60 days after its last listing, then gone",
       head + "GEN.DIR\tOLD60.ZIP\t2026-10-01\t2026-11-05\n"
              "GEN.DIR\tOLD61.ZIP\t2026-10-01\t2026-11-04\n"
              "GEN.DIR\tHIDDEN.ZIP\t2026-12-01\t2027-01-03\nend 3\n",
       "2027-01-04",
       {{"GEN.DIR", {}}},
       head + "GEN.DIR\tHIDDEN.ZIP\t2026-12-01\t2027-01-03\n"
              "GEN.DIR\tOLD60.ZIP\t2026-10-01\t2026-11-05\nend 2\n"},
      {"a hidden file comes back with its first date",
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2026-12-20\nend 1\n",
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2026-12-01"}}}},
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-04\nend 1\n"},
      {"a base not listed tonight is carried over by the same rule",
       head + "CLOSED.DIR\tX.ZIP\t2026-12-01\t2027-01-03\n"
              "CLOSED.DIR\tY.ZIP\t2026-01-01\t2026-02-01\n"
              "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03\nend 3\n",
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2026-12-01"}}}},
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-04\n"
              "CLOSED.DIR\tX.ZIP\t2026-12-01\t2027-01-03\nend 2\n"},
      {"bases in another order than the history's",
       head + "A.DIR\tA1\t2026-12-01\t2027-01-03\nB.DIR\tB1\t2026-12-02\t2027-01-03\n"
              "C.DIR\tC1\t2026-12-03\t2027-01-03\nend 3\n",
       "2027-01-04",
       {{"C.DIR", {{"C1", "2026-12-03"}}},
        {"A.DIR", {{"A1", "2026-12-01"}}},
        {"B.DIR", {{"B1", "2026-12-02"}}}},
       head + "C.DIR\tC1\t2026-12-03\t2027-01-04\nA.DIR\tA1\t2026-12-01\t2027-01-04\n"
              "B.DIR\tB1\t2026-12-02\t2027-01-04\nend 3\n"},
      {"a base's lines not kept together are read as one base",
       head + "A.DIR\tA1\t2026-12-01\t2027-01-03\nB.DIR\tB1\t2026-12-02\t2027-01-03\n"
              "A.DIR\tA2\t2026-12-05\t2027-01-03\nA.DIR\tA1\t2026-11-01\t2026-12-01\nend 4\n",
       "2027-01-04",
       {{"A.DIR", {{"A1", "2026-11-01"}, {"A2", "2026-12-05"}}}},
       head + "A.DIR\tA1\t2026-11-01\t2027-01-04\nA.DIR\tA2\t2026-12-05\t2027-01-04\n"
              "B.DIR\tB1\t2026-12-02\t2027-01-03\nend 3\n"},
      {"two bases on one directory file share its entries",
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03\nGEN.DIR\tGONE\t2026-12-01\t2027-01-03\n"
              "end 2\n",
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2026-12-01"}}},
        {"GEN.DIR", {{"A.ZIP", "2026-12-01"}, {"LATE.ZIP", "2027-01-04"}}}},
       head + "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-04\nGEN.DIR\tGONE\t2026-12-01\t2027-01-03\n"
              "GEN.DIR\tLATE.ZIP\t2027-01-04\t2027-01-04\nend 3\n"},
      {"an entry past its 60 days listed only on a directory file's second turn",
       head + "GEN.DIR\tOLD.ZIP\t2026-01-01\t2026-02-01\nend 1\n",
       "2027-01-04",
       {{"GEN.DIR", {}}, {"GEN.DIR", {{"OLD.ZIP", "2026-01-01"}}}},
       head + "GEN.DIR\tOLD.ZIP\t2026-01-01\t2027-01-04\nend 1\n"},
      {"a name listed twice in a base is one entry",
       std::nullopt,
       "2027-01-04",
       {{"GEN.DIR", {{"A.ZIP", "2027-01-04"}, {"A.ZIP", "2027-01-04"}}}},
       head + "GEN.DIR\tA.ZIP\t2027-01-04\t2027-01-04\nend 1\n"},
      {"hostile names are kept apart and round-trip",
       head + "DATA\\\\G\\x09N.DIR\tA\\x0D\\x0A\t2026-12-01\t2027-01-03\nend 1\n",
       "2027-01-04",
       {{"DATA\\G\tN.DIR",
         {{"A\r\n", "2026-12-01"}, {"A\r", "2027-01-04"}, {"\x82\0"s, "2027-01-04"}}},
        {"DATA\\G\tN.DIR\xFF", {{"A\r\n", "2027-01-04"}}}},
       head + "DATA\\\\G\\x09N.DIR\tA\\x0D\\x0A\t2026-12-01\t2027-01-04\n"
              "DATA\\\\G\\x09N.DIR\tA\\x0D\t2027-01-04\t2027-01-04\n"
              "DATA\\\\G\\x09N.DIR\t\\x82\\x00\t2027-01-04\t2027-01-04\n"
              "DATA\\\\G\\x09N.DIR\\xFF\tA\\x0D\\x0A\t2027-01-04\t2027-01-04\nend 4\n"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to the failures reported below, those from inside update included.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(update(c.old, c.today, c.bases), c.expected);
  }
}

TEST(HistoryUpdate, NightAfterNightAFileHiddenAWhileIsNeverNewAgain) {
  std::optional<std::string> history;
  const std::vector<ListedBase> listed{{"GEN.DIR", {{"A.ZIP", "2027-01-01"}}}};
  history = update(history, "2027-01-01", listed);
  // Each night's output is the next night's input. The file is not listed on these nights, so its
  // last listing must stay 2027-01-01 and not creep forward with each rewrite; otherwise the 60
  // days would never run out.
  for (int day = 2; day <= 31; ++day) {  // hidden for a month
    history = update(history, "2027-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day),
                     {{"GEN.DIR", {}}});
  }
  // 2027-03-02 is exactly 60 days after 2027-01-01 (30 to the end of January, 28 for February, 2
  // more), the last night on which the first date survives. The result is not assigned, so history
  // still ends at January 31 and the next step starts from the same state, one day later.
  EXPECT_EQ(update(history, "2027-03-02", listed),
            "veldir-history 1\nGEN.DIR\tA.ZIP\t2027-01-01\t2027-03-02\nend 1\n");
  // Hidden past the 60 days, it comes back as new.
  history = update(history, "2027-03-03", {{"GEN.DIR", {}}});
  EXPECT_EQ(history, "veldir-history 1\nend 0\n");
}

TEST(HistoryUpdate, ALargeHistoryComesOutTheSameWhateverOrderTheBasesComeIn) {
  // Several of the readers' buffers: the bases in the file's order are read on through one
  // buffer, the other way each where it lies.
  const int bases = 200;
  // Gives 200 * 30 = 6000 old lines. In each base the files 3, 13 and 23 are not listed tonight
  // and keep their last date, 27 are listed again and NEW.ZIP is added: 31 lines a base, 6200 in
  // the new history.
  const int perBase = 30;
  std::string old = "veldir-history 1\n";
  std::vector<std::string> expected;
  std::vector<ListedBase> inOrder;
  for (int base = 0; base < bases; ++base) {
    ListedBase listed{"S" + std::to_string(base), {}};
    for (int i = 0; i < perBase; ++i) {
      const std::string name = "F" + std::to_string(i) + ".ZIP";
      old += listed.key + "\t" + name + "\t2026-12-01\t2027-01-03\n";
      if (i % 10 == 3) {
        expected.push_back(listed.key + "\t" + name + "\t2026-12-01\t2027-01-03");
      } else {
        listed.names.emplace_back(name, "2026-12-01");
        expected.push_back(listed.key + "\t" + name + "\t2026-12-01\t2027-01-04");
      }
    }
    listed.names.emplace_back("NEW.ZIP", "2027-01-04");
    expected.push_back(listed.key + "\tNEW.ZIP\t2027-01-04\t2027-01-04");
    inOrder.push_back(listed);
  }
  old += "end " + std::to_string(bases * perBase) + "\n";
  // Lines are compared as a sorted set, because their order in the file follows the order of the
  // bases, and unlisted entries are written only when their base ends.
  std::sort(expected.begin(), expected.end());
  std::vector<ListedBase> reversed(inOrder.rbegin(), inOrder.rend());
  for (const auto* order : {&inOrder, &reversed}) {
    const std::string written = update(old, "2027-01-04", *order);
    std::vector<std::string> lines;
    // Cuts the text at each newline; end is set by the condition before the body and the step use
    // it.
    for (std::size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(written.substr(at, end - at));
    // Must stop the test here: front, back and the range between the first and last line need both
    // of those lines to exist.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "veldir-history 1");
    EXPECT_EQ(lines.back(), "end " + std::to_string(expected.size()));
    std::vector<std::string> entries(lines.begin() + 1, lines.end() - 1);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
  }
}

TEST(HistoryUpdate, ADamagedBaseMetLateEndsTheRunNamingTheLine) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = "veldir-history 1\nGEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03\nend 1\n";
  MemoryFile oldFile(state);
  HistoryIndex index;
  HistoryDamage damage;
  int failure = 0;
  ASSERT_EQ(index.build(oldFile, damage, failure), HistoryReader::Step::kEnd);
  state->bytes[30] = '\x01';  // changed under the run after it was read whole
  auto newState = std::make_shared<MemoryFileState>();
  MemoryFile newFile(newState);
  HistoryWriter writer(newFile);
  HistoryUpdate history(&oldFile, index, "hist.txt", *parseIsoDate("2027-01-04"), writer);
  try {
    history.beginBase("GEN.DIR");
    FAIL() << "no end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind(), RunEnd::Kind::kFatal);
    EXPECT_EQ(end.message(), "hist.txt, line 2: a byte that is not text (0x01)");
  }
}

TEST(HistoryUpdate, AFailedWriteEndsTheRunWithItsCode) {
  auto newState = std::make_shared<MemoryFileState>();
  // One short line stays in the writer's buffer, so the error first shows when finish flushes. The
  // calls before it stand outside the try: an exception from them would fail the test.
  newState->writeError = 28;
  MemoryFile newFile(newState);
  HistoryWriter writer(newFile);
  HistoryIndex index;
  HistoryUpdate history(nullptr, index, "hist.txt", *parseIsoDate("2027-01-04"), writer);
  history.beginBase("GEN.DIR");
  history.record("A.ZIP");
  history.endBase();
  try {
    history.finish();
    FAIL() << "no end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind(), RunEnd::Kind::kFailure);
    EXPECT_EQ(end.code(), 28);
  }
}

}  // namespace
}  // namespace veldir
