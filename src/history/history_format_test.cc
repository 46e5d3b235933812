/*
 * Checks the history's line format from both sides: names of any bytes must survive being written
 * and read back, and damaged lines must be refused with the exact text that names the fault. The
 * quick paths are held against slower or simpler answers: sameBytes at sizes around its limits,
 * and a scanner that keeps dates against one that starts afresh on each line. The first line's
 * version check and the 60-day limit are tested at their edges.
 */
#include "history/history_format.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

using namespace std::string_literals;

std::string everyByte() {
  std::string bytes;
  // The counter is an int because an eight-bit one would wrap to 0 before it reached 256.
  for (int b = 0; b < 256; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

TEST(HistoryFormat, HostileNamesRoundTripAsPrintableFields) {
  // The s suffix keeps the bytes from a NUL on, which a plain literal turned into a string would
  // lose. "\\x41" is four characters that look like an escape: its backslash must be doubled, or
  // it would read back as "A".
  const std::string names[] = {
      "",      "FILE.ZIP",     "A\tB",      "A\rB\nC", "\r\n",         "back\\slash",
      "\\x41", "\\",           "nul\0in"s,  "\0"s,     "\x80\xB3\xFF", "caf\x82.txt",
      "end 3", "ends with \\", everyByte(),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::string field = escapeHistoryField(name);
    for (char c : field)
      ASSERT_TRUE(c >= 32 && c <= 126) << static_cast<int>(c);
    // Starts empty for each name, since unescapeHistoryField appends.
    std::string back;
    ASSERT_TRUE(unescapeHistoryField(field, back));
    EXPECT_EQ(back, name);

    // The key and the file name differ, as do the two dates, so fields swapped in writing or
    // reading would show. The later date comes last because a line with last before first is
    // refused.
    const HistoryEntry entry{name, name + "x", HistoryDate{20000}, HistoryDate{20100}};
    HistoryEntry read;
    EXPECT_EQ(parseHistoryLine(historyLineOf(entry), read), std::nullopt);
    EXPECT_EQ(read, entry);
  }
}

TEST(HistoryFormat, EscapesAreWrittenOneWay) {
  EXPECT_EQ(escapeHistoryField("a\tb\\c\x82\x7F"), "a\\x09b\\\\c\\x82\\x7F");
  EXPECT_EQ(historyLineOf({"DATA\\GEN.DIR", "X.ZIP", HistoryDate{0}, HistoryDate{1}}),
            "DATA\\\\GEN.DIR\tX.ZIP\t1970-01-01\t1970-01-02");
}

// The writer gives upper-case digits only, but the reader takes both: "\xff" is 15 * 16 + 15 =
// 255.
TEST(HistoryFormat, LowerCaseHexReads) {
  std::string bytes;
  ASSERT_TRUE(unescapeHistoryField("\\xff\\x0a", bytes));
  EXPECT_EQ(bytes, "\xFF\n");
}

TEST(HistoryFormat, DamagedLinesSayWhat) {
  struct Case {
    std::string line;
    std::string problem;
  };
  // Faults are told in a fixed order, bytes before the field count, then escapes, dates and the
  // dates' order. An empty line still counts as one field. In "X.ZIP\x4" the field ends after one
  // digit, and the tab that follows is not taken for the second.
  const Case cases[] = {
      {"", "1 field, not 4"},
      {"GEN.DIR\tX.ZIP\t2026-01-01", "3 fields, not 4"},
      {"GEN.DIR\tX.ZIP\t2026-01-01\t2026-01-02\tmore", "5 fields, not 4"},
      {"GEN.DIR\tX\x82.ZIP\t2026-01-01\t2026-01-02", "a byte that is not text (0x82)"},
      {"GEN.DIR\tX\r.ZIP\t2026-01-01\t2026-01-02", "a byte that is not text (0x0D)"},
      {"GEN\\q.DIR\tX.ZIP\t2026-01-01\t2026-01-02",
       "a backslash that is not \"\\\\\" or \"\\x\" and two hex digits"},
      {"GEN.DIR\tX.ZIP\\x4\t2026-01-01\t2026-01-02",
       "a backslash that is not \"\\\\\" or \"\\x\" and two hex digits"},
      {"GEN.DIR\tX.ZIP\\\t2026-01-01\t2026-01-02",
       "a backslash that is not \"\\\\\" or \"\\x\" and two hex digits"},
      {"GEN.DIR\tX.ZIP\t2026-02-30\t2026-03-02", "a date that is not YYYY-MM-DD"},
      {"GEN.DIR\tX.ZIP\t2026-01-01\t01/02/26", "a date that is not YYYY-MM-DD"},
      {"GEN.DIR\tX.ZIP\t2026-01-02\t2026-01-01", "last listed before first listed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    // The fields are scanned before anything is written to the entry, so a refused line must leave
    // these values in place.
    HistoryEntry entry{"kept", "kept", {}, {}};
    EXPECT_EQ(parseHistoryLine(c.line, entry), c.problem);
    EXPECT_EQ(entry.baseKey, "kept");
  }
}

TEST(HistoryFormat, FirstLines) {
  EXPECT_EQ(checkHistoryHeader("veldir-history 1"), std::nullopt);
  EXPECT_EQ(checkHistoryHeader("veldir-history 2"),
            "version 2 of the history format; this veldir reads version 1");
  // Only the format name, one blank and one to nine digits count as another version.
  // "veldir-history 1 " is none, because its trailing blank becomes part of the version and is not
  // a digit.
  for (const char* other : {"", "veldir-history", "veldir-history ", "veldir-history 1 ",
                            "veldir-history one", "VELDIR-HISTORY 1", "GEN.DIR\tX\t2026-01-01"}) {
    EXPECT_EQ(checkHistoryHeader(other),
              "not a veldir history: its first line is not \"veldir-history 1\"")
        << other;
  }
}

TEST(HistoryFormat, SixtyDaysAfterTheLastListingAnEntryGoes) {
  const HistoryDate last{20000};
  EXPECT_FALSE(historyEntryExpired(last, HistoryDate{20000}));
  // 20060 - 20000 is 60, the last day still kept; one day more and the entry goes.
  EXPECT_FALSE(historyEntryExpired(last, HistoryDate{20060}));
  EXPECT_TRUE(historyEntryExpired(last, HistoryDate{20061}));
  EXPECT_TRUE(historyEntryExpired(last, HistoryDate{30000}));
  EXPECT_FALSE(historyEntryExpired(HistoryDate{20100}, HistoryDate{20000}));  // clock put back
}

TEST(HistoryFormat, SameBytesTellsEveryDifferenceAtEverySize) {
  // The sizes cover each way sameBytes compares: plainly below 8 and above 16, and by two words
  // from 8 to 16. At size 9 the words are bytes 0 to 7 and 1 to 8, so a change at either end must
  // still be seen.
  for (std::size_t size = 0; size <= 20; ++size) {
    std::string a;
    for (std::size_t i = 0; i < size; ++i)
      a += static_cast<char>('A' + i);
    SCOPED_TRACE(size);
    EXPECT_TRUE(sameBytes(a, std::string(a)));
    EXPECT_FALSE(sameBytes(a, a + "X"));
    for (std::size_t at = 0; at < size; ++at) {
      std::string b = a;
      // The letters run from 'A' to 'T' at most, so this byte differs from whichever it replaces.
      b[at] = '\x80';
      EXPECT_FALSE(sameBytes(a, b)) << at;
    }
  }
}

TEST(HistoryFormat, AScannerKeepingDatesReadsEachLineAsAFreshLookDoes) {
  // Lines one after another, as a reader meets them: dates repeated, changed, a damaged line
  // between (which must leave nothing of itself kept), fields of every width.
  const std::string lines[] = {
      "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03",
      "GEN.DIR\tB.ZIP\t2026-12-01\t2027-01-03",
      "GEN.DIR\tC.ZIP\t2026-12-02\t2027-01-03",
      "GEN.DIR\tD.ZIP\t2026-12-01\t2027-01-04",
      "GEN.DIR\tE.ZIP\t2026-12-0\x01\t2027-01-04",
      "GEN.DIR\tE.ZIP\t2026-12-01\t2027-01-0",
      "GEN.DIR\tE.ZIP\t2026-12-05\t2026-12-04",
      "GEN.DIR\tE\tZIP\t2026-12-01\t2027-01-04",
      "GEN\\\\D\\x41R\tF\\x0d.ZIP\t2026-12-01\t2027-01-04",
      "GEN.DIR\tF\\q.ZIP\t2026-12-01\t2027-01-04",
      "\t\t2026-12-01\t2027-01-04",
      "\t2026-12-01\t2027-01-04",
      "GEN.DIR\tG.ZIP\t2026-12-01\t2027-01-04\t",
      "GEN.DIR\tH.ZIP\t2026-12-0112027-01-04",
  };
  // Lives across all the lines, so what a refused line leaves in its date readers meets the next
  // line.
  HistoryLineScanner scanner;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    HistoryLineFields kept;
    HistoryLineFields fresh;
    const auto keptProblem = scanner.scan(line, kept);
    // scanHistoryLine has no date readers and works out each date anew, which makes it the measure
    // for the scanner.
    EXPECT_EQ(keptProblem, scanHistoryLine(line, fresh));
    HistoryEntry entry;
    EXPECT_EQ(keptProblem, parseHistoryLine(line, entry));
    // The fields of a refused line are not filled in, so there is nothing to compare.
    if (keptProblem) continue;
    EXPECT_EQ(kept.baseKey, fresh.baseKey);
    EXPECT_EQ(kept.fileName, fresh.fileName);
    EXPECT_EQ(kept.firstListed, fresh.firstListed);
    EXPECT_EQ(kept.lastListed, fresh.lastListed);
    EXPECT_EQ(kept.firstListed, entry.firstListed);
    EXPECT_EQ(kept.lastListed, entry.lastListed);
    EXPECT_EQ(kept.fileNameEscaped, kept.fileName.find('\\') != std::string_view::npos);
  }
}

}  // namespace
}  // namespace veldir
