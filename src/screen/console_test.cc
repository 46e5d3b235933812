/*
 * Drives a Console against an output that logs its calls, and once against a transcript whose sink
 * fails. Two parameterized tests put every operation of one table through an interrupt and through
 * a failing output. The plain tests then pin the order of model change and output call, the
 * handling of rows that scroll off, and the single finish.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/interrupt.h"
#include "screen/transcript_output.h"

namespace veldir {
namespace {

/// Records what the console tells it; fails every call with failWith when that is nonzero.
class RecordingOutput : public ScreenOutput {
 public:
  int wrote(const Screen&, std::string_view bytes, TextAttribute attribute) override {
    calls.push_back("wrote " + std::string(bytes) + " @" + std::to_string(attribute));
    return failWith;
  }
  int scrolledOff(const ScreenRow& row) override {
    // Only the row's first byte is logged, so a blank row reads "scrolled" and two spaces.
    calls.push_back("scrolled " + std::string(1, static_cast<char>(row[0].byte)));
    return failWith;
  }
  int changed(const Screen& screen) override {
    // Cursor and attribute are read from the screen during the call, so the log shows whether the
    // model had already changed.
    calls.push_back("changed " + std::to_string(screen.cursorColumn()) + "," +
                    std::to_string(screen.cursorRow()) + " @" + std::to_string(screen.attribute()));
    return failWith;
  }
  int finish(const Screen&) override {
    calls.push_back("finish");
    return failWith;
  }

  std::vector<std::string> calls;
  int failWith = 0;
};

struct Operation {
  const char* name;
  std::function<void(Console&)> run;
};

const Operation kOperations[] = {
    {"write", [](Console& c) { c.write("x"); }},
    {"lineEnd", [](Console& c) { c.lineEnd(); }},
    {"writeLine", [](Console& c) { c.writeLine("x"); }},
    {"clearScreen", [](Console& c) { c.clearScreen(); }},
    {"clearToEndOfLine", [](Console& c) { c.clearToEndOfLine(); }},
    {"moveCursor", [](Console& c) { c.moveCursor(3, 4); }},
    {"setForeground", [](Console& c) { c.setForeground(2); }},
    {"setBackground", [](Console& c) { c.setBackground(2); }},
};

class ConsoleOperationTest : public testing::TestWithParam<Operation> {};

TEST_P(ConsoleOperationTest, InterruptEndsTheRunBeforeActing) {
  RecordingOutput output;
  ManualInterrupt interrupt;
  Console console(output, interrupt);
  console.write("ab");
  // The setup write was logged too; without this the empty check below would fail.
  output.calls.clear();
  interrupt.request();
  EXPECT_THROW(GetParam().run(console), Interrupted);
  Screen expected;
  expected.write("ab");
  // Equality covers cells, cursor and attribute, but not the count of clears.
  EXPECT_EQ(console.screen(), expected);
  EXPECT_TRUE(output.calls.empty());
  EXPECT_FALSE(console.outputFailed());
}

TEST_P(ConsoleOperationTest, OutputFailureEndsTheRunWithItsCode) {
  RecordingOutput output;
  // Under writeLine the write of the text already throws, so its line end is never tried.
  output.failWith = 28;
  Console console(output);
  try {
    GetParam().run(console);
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code(), 28);
    EXPECT_EQ(failure.site().segment, kScreenWriteSite.segment);
    EXPECT_EQ(failure.site().offset, kScreenWriteSite.offset);
  }
  EXPECT_TRUE(console.outputFailed());
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleOperationTest, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& p) {
                           // GoogleTest accepts no blanks or punctuation in these names, so each
                           // name in the table must stay a plain identifier.
                           return std::string(p.param.name);
                         });

TEST(ConsoleTest, TellsTheOutputAfterTheModelActs) {
  RecordingOutput output;
  Console console(output);
  console.setForeground(4);
  console.writeLine("hi");
  // Column 81 is outside the screen, so the cursor stays at 1,2 where writeLine left it, yet the
  // output is still told: "changed 1,2 @4".
  console.moveCursor(81, 1);
  console.moveCursor(5, 6);
  EXPECT_EQ(output.calls,
            (std::vector<std::string>{"changed 1,1 @4", "wrote hi @4", "wrote \r\n @4",
                                      "changed 1,2 @4", "changed 5,6 @4"}));
  EXPECT_EQ(console.screen().rowBytes(1).substr(0, 3), "hi ");
}

TEST(ConsoleTest, RowsScrollingOffReachTheOutputBeforeTheWrite) {
  RecordingOutput output;
  Console console(output);
  // From the bottom row the line feed scrolls. The row that leaves is row 1, still blank, while
  // the "z" moves up to row 24.
  console.moveCursor(1, 25);
  output.calls.clear();
  console.write("z\n");
  EXPECT_EQ(output.calls, (std::vector<std::string>{"scrolled  ", "wrote z\n @14"}));
}

TEST(ConsoleTest, FailedScrolledRowEndsTheRunOnceTheWriteIsDone) {
  StringSink sink;
  sink.failWith(32);
  TranscriptOutput output(sink);
  Console console(output);
  console.moveCursor(1, 25);
  try {
    // The line feed after "one" scrolls a row off, and a failure to hand it on is only kept until
    // the model has taken the whole text. That is why "two" stands on row 25 although the write
    // throws.
    console.write("one\r\ntwo");
    FAIL() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code(), 32);
  }
  EXPECT_TRUE(console.outputFailed());
  EXPECT_EQ(console.screen().rowBytes(25).substr(0, 4), "two ");
}

TEST(ConsoleTest, FinishRunsOnce) {
  RecordingOutput output;
  Console console(output);
  output.failWith = 5;
  EXPECT_EQ(console.finish(), 5);
  // The output would still fail with 5, but it is not asked again. Unlike the drawing operations,
  // finish returns the code and does not throw.
  EXPECT_EQ(console.finish(), 0);
  EXPECT_EQ(output.calls, (std::vector<std::string>{"finish"}));
  EXPECT_TRUE(console.outputFailed());
}

}  // namespace
}  // namespace veldir
