/*
 * Runs scripts of console calls against a transcript output and compares the plain text that
 * reaches an in-memory sink. Text arrives there on two paths: a row as it scrolls off the top, and
 * the rows still on screen when the console finishes. The table cases check the joined result of
 * both, so each must finish the console before it reads the sink. The separate tests look between
 * the two paths and at a sink that fails.
 */
#include "screen/transcript_output.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "screen/console.h"
#include "support/case_identifier.h"

namespace veldir {
namespace {

struct TranscriptCase {
  const char* name;
  std::function<void(Console&)> run;
  std::string expected;
};

std::string lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += "L" + std::to_string(i) + "\n";
  return text;
}

const TranscriptCase kCases[] = {
    {"nothing on the screen writes nothing", [](Console&) {}, ""},
    {"a line", [](Console& c) { c.writeLine("Hello"); }, "Hello\n"},
    {"trailing spaces are dropped", [](Console& c) { c.write("ab   "); }, "ab\n"},
    {"trailing byte 0 is a blank", [](Console& c) { c.write(std::string("a\0\0", 3)); }, "a\n"},
    {"byte 0 inside a row is a space", [](Console& c) { c.write(std::string("a\0b", 3)); },
     "a b\n"},
    {"byte 255 is a glyph, not a blank", [](Console& c) { c.write("a\xFF"); }, "a\u00A0\n"},
    {"glyphs in UTF-8", [](Console& c) { c.write("\xC4\x01\x7F\x07"); }, "─☺⌂•\n"},
    {"blank rows above the last text are kept",
     [](Console& c) {
       // Only trailing blanks are cut, so finish writes rows 1 and 2 as empty lines and keeps the
       // two blanks left of column 3.
       c.moveCursor(3, 3);
       c.write("x");
     },
     "\n\n  x\n"},
    {"colour changes leave no trace",
     [](Console& c) {
       c.setForeground(4);
       c.setBackground(1);
       c.write("red");
     },
     "red\n"},
    {"a coloured blank is still blank",
     [](Console& c) {
       // Blankness depends on a cell's byte and not its attribute, so this screen has no used row
       // and finish writes nothing.
       c.setBackground(1);
       c.clearScreen();
       c.clearToEndOfLine();
     },
     ""},
    {"clear screen wipes what was shown",
     [](Console& c) {
       c.writeLine("old");
       c.clearScreen();
       c.write("new");
     },
     "new\n"},
    {"scrolled rows then the final screen",
     [](Console& c) {
       for (int i = 1; i <= 26; ++i)
         c.writeLine("L" + std::to_string(i));
     },
     lines(1, 26)},
    {"a scrolled row survives a later clear",
     [](Console& c) {
       for (int i = 1; i <= 25; ++i)
         c.writeLine("L" + std::to_string(i));
       // The 25th line end has already sent L1 to the sink; L2 to L25 are still on screen and are
       // lost here.
       c.clearScreen();
       c.write("end");
     },
     "L1\nend\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TranscriptCase.
void PrintTo(const TranscriptCase& c, std::ostream* os) {
  *os << c.name;
}

class TranscriptCaseTest : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(TranscriptCaseTest, WritesExpectedText) {
  StringSink sink;
  TranscriptOutput output(sink);
  Console console(output);
  GetParam().run(console);
  EXPECT_EQ(console.finish(), 0);
  EXPECT_EQ(sink.text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Transcript, TranscriptCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TranscriptCase>& test) {
                           return testing::caseIdentifier(test.param.name);
                         });

TEST(TranscriptTest, RowsAreWrittenAsTheyScrollOff) {
  StringSink sink;
  TranscriptOutput output(sink);
  Console console(output);
  for (int i = 1; i <= 24; ++i)
    console.writeLine("L" + std::to_string(i));
  // The 24 line ends leave the cursor on row 25 with nothing scrolled; the next one pushes L1 off.
  EXPECT_EQ(sink.text(), "");
  console.writeLine("L25");
  EXPECT_EQ(sink.text(), "L1\n");
  console.finish();
  EXPECT_EQ(sink.text(), lines(1, 25));
}

TEST(TranscriptTest, FinishReportsAFailedWrite) {
  StringSink sink;
  TranscriptOutput output(sink);
  Console console(output);
  console.write("text");
  // Drawing text does not touch the sink, so the first write to fail is the one in finish.
  sink.failWith(32);
  EXPECT_EQ(console.finish(), 32);
  EXPECT_TRUE(console.outputFailed());
}

}  // namespace
}  // namespace veldir
