/*
 * Runs the real Console and TerminalOutput over a string sink, a fake terminal and a fake alarm,
 * and checks which bytes go out and when. Stream output is compared byte for byte; drawn frames
 * are replayed on a TestTerminal, whose state must then match the console's screen, so the tests
 * do not depend on how a difference is encoded. Time passes only when a test adds to now_, and the
 * alarm rings only when a test calls drawHeldFrame on its own thread, so the timing is exact and
 * repeatable. The length of the sink's text, taken before and after a step, tells whether a frame
 * was drawn or held.
 */
#include "screen/terminal_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "support/test_terminal.h"

namespace veldir {
namespace {

/// A terminal whose size and clock the test sets, recording what is done to its modes.
class FakeTerminal : public Terminal {
 public:
  TerminalSize size() override { return size_; }
  std::int64_t nowMilliseconds() override {
    // Counted because an operation held for the alarm must not read the clock at all.
    ++clockReads;
    return now_;
  }
  void quietEcho() override { events.push_back("quiet"); }
  void restoreModes() override { events.push_back("restore"); }
  void setSignalRestoreBytes(std::string_view onEnd, std::string_view onStop) override {
    // Copied, not kept as views: draw passes strings that are local to it and gone when it
    // returns.
    endBytes = onEnd;
    stopBytes = onStop;
  }
  // Reading the request clears it, so one request leads to one whole redraw.
  bool takeRedrawRequest() override { return std::exchange(redrawRequested, false); }

  TerminalSize size_;
  std::int64_t now_ = 1000;
  int clockReads = 0;
  // One list for the calls of the terminal and, in an AlarmRig, of the alarm too, so that their
  // relative order can be checked.
  std::vector<std::string> events;
  std::string endBytes;
  std::string stopBytes;
  bool redrawRequested = false;
};

/// A console on a terminal output writing into a string.
struct Rig {
  // The order of the members matters: output keeps references to sink and terminal and calls the
  // terminal from its constructor, which is why "quiet" is the first event in every run.
  StringSink sink;
  FakeTerminal terminal;
  TerminalOutput output{sink, terminal};
  Console console{output};
};

// The start-up attribute: 93 is bright yellow, 40 a black background. The leading 0 resets the pen
// first, so a sequence sets the whole attribute whatever came before it.
const std::string kYellow = "\x1b[0;93;40m";
// Foreground 4 on the same background. The screen's colour numbers differ from the terminal's: 4
// is red here and 31 there.
const std::string kRed = "\x1b[0;31;40m";
const std::string kReset = "\x1b[0m";

struct StreamCase {
  const char* name;
  std::function<void(Console&)> run;
  std::string expected;
};

// Each case gets a new rig, and its expected bytes include what finish adds: a reset once text has
// gone out, nothing when none has. The control-byte case passes its length, 7, because the text
// contains a zero byte that would otherwise end it; that byte goes out as a space.
const StreamCase kStreamCases[] = {
    {"nothing written, nothing sent", [](Console&) {}, ""},
    {"text in the start-up attribute, line end", [](Console& c) { c.writeLine("Usage:"); },
     kYellow + "Usage:\r\n" + kReset},
    {"attribute sequences only where the colour changes",
     [](Console& c) {
       c.write("a");
       c.setForeground(4);
       // Setting the colour already in force must leave no trace in the bytes, and neither must
       // the boundary between the next two writes.
       c.setForeground(4);
       c.write("b");
       c.write("c");
     },
     kYellow + "a" + kRed + "bc" + kReset},
    {"control bytes go out as glyphs",
     [](Console& c) { c.write(std::string("\x1b[2J\x07\x00\x9b", 7)); },
     kYellow + "←[2J• ¢" + kReset},
    {"a line feed keeps the column", [](Console& c) { c.write("abc\nd"); },
     kYellow + "abc\r\n\x1b[3Cd" + kReset},
    {"the wrap after column 80 is a line end", [](Console& c) { c.write(std::string(81, 'x')); },
     kYellow + std::string(80, 'x') + "\r\nx" + kReset},
    {"moves go forward",
     [](Console& c) {
       c.write("ab");
       // A column is reached from the left edge: a carriage return, then 9 steps right for column
       // 10.
       c.moveCursor(10, 1);
       c.moveCursor(4, 3);
       // Row 2 lies above the row the stream has reached, and a stream cannot go back up: only the
       // carriage return for column 1 is sent.
       c.moveCursor(1, 2);
     },
     kYellow + "ab\r\x1b[9C\r\n\r\n\x1b[3C\r" + kReset},
    {"clear to end of line erases in the current colour",
     [](Console& c) {
       c.write("abc");
       c.moveCursor(2, 1);
       // Sends nothing by itself. The new background has to go out just before the erase, because
       // the terminal fills the erased cells with the current one.
       c.setBackground(1);
       c.clearToEndOfLine();
     },
     kYellow + "abc\r\x1b[1C\x1b[0;93;44m\x1b[K" + kReset},
};

// Found by googletest through the namespace of the type, so it has to stay beside StreamCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class StreamCaseTest : public testing::TestWithParam<StreamCase> {};

// No case clears the screen, so output stays a stream to the end, and the modes are restored even
// when nothing was written.
TEST_P(StreamCaseTest, SendsExpectedBytes) {
  Rig rig;
  GetParam().run(rig.console);
  EXPECT_EQ(rig.console.finish(), 0);
  EXPECT_EQ(rig.sink.text(), GetParam().expected);
  EXPECT_EQ(rig.terminal.events, (std::vector<std::string>{"quiet", "restore"}));
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamCaseTest, testing::ValuesIn(kStreamCases));

/// The bytes sent after the first clear of the terminal, which must start the screen phase.
std::string screenPhase(const std::string& sent, std::size_t from) {
  // Spelled out again because the renderer's own constant is private to its source file.
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The clear
  // itself stays in the text returned, so a replay starts with it.
  EXPECT_EQ(sent.compare(from, clear.size(), clear), 0) << "no clear at the switch";
  return sent.substr(from);
}

TEST(TerminalOutputTest, ScreenPhaseShowsTheModel) {
  Rig rig;
  rig.console.writeLine("before");
  const std::size_t streamed = rig.sink.text().size();
  // In the stream phase a colour change waits for text, so the clear is the very next thing sent
  // and begins at offset streamed.
  rig.console.setBackground(1);
  rig.console.clearScreen();
  // Thirty lines on 25 rows make the screen scroll. Each pass moves the clock past a frame's
  // interval, so the replay covers a chain of differences, not one final frame.
  for (int i = 0; i < 30; ++i) {
    rig.terminal.now_ += 50;
    rig.console.setForeground(i);
    rig.console.writeLine("line " + std::to_string(i) + std::string("\xc4\x01", 2));
  }
  rig.console.moveCursor(1, 22);
  ASSERT_EQ(rig.console.finish(), 0);

  std::string screen = screenPhase(rig.sink.text(), streamed);
  ASSERT_TRUE(screen.ends_with(kReset));
  // The reset from finish comes after the last frame and would replace the pen that frame left;
  // without it the replay ends in the model's state.
  screen.resize(screen.size() - kReset.size());
  TestTerminal terminal({80, 25}, nullptr);
  EXPECT_EQ(terminal.replay(screen), "");
  EXPECT_EQ(terminal.differenceFrom(rig.console.screen()), "");
}

/// What a signal would write after a run: the pen reset and the cursor where the model has it
/// when it ends the program; on column 1 of the row below the lowest drawn row (one holding a
/// glyph or a coloured background, or the cursor) when it stops it.
struct SignalBytesCase {
  const char* name;
  TerminalSize size;
  std::function<void(Console&)> run;
  std::string onEnd;
  std::string onStop;
};

void PrintTo(const SignalBytesCase& c, std::ostream* os) {
  *os << c.name;
}

// The bytes the constructor sets; they stay in force until a first frame is drawn.
const std::string kCancelAndReset = "\x18\x1b[0m";

// The clock stands still in these cases, so what follows the clear is held and the frame finish
// draws sets the bytes. On a stop, the line end after the position takes the shell to the row
// below: with row 11 the lowest drawn, 11;1H and a line end lead to row 12.
const SignalBytesCase kSignalBytesCases[] = {
    {"before the first clear: the stream's pen reset only",
     {},
     [](Console& c) { c.writeLine("Usage"); },
     kCancelAndReset,
     kCancelAndReset},
    {"the progress rows, the cursor on a value",
     {},
     [](Console& c) {
       c.clearScreen();
       c.moveCursor(1, 11);
       c.write("Percent done");
       c.moveCursor(18, 10);
       // One glyph at column 18 leaves the cursor at column 19, hence 10;19H, while the text on
       // row 11 is still the lowest drawn row.
       c.write("5");
     },
     kCancelAndReset + "\x1b[10;19H",
     kCancelAndReset + "\x1b[11;1H\r\n"},
    {"the cursor below the text",
     {},
     [](Console& c) {
       c.clearScreen();
       c.write("a");
       c.moveCursor(1, 22);
     },
     kCancelAndReset + "\x1b[22;1H",
     kCancelAndReset + "\x1b[22;1H\r\n"},
    {"a blank row with a coloured background counts",
     {},
     [](Console& c) {
       c.clearScreen();
       c.moveCursor(1, 20);
       c.setBackground(1);
       // Erased cells hold no glyph but take this background, which alone makes row 20 count as
       // drawn.
       c.clearToEndOfLine();
       c.moveCursor(1, 2);
     },
     kCancelAndReset + "\x1b[2;1H",
     kCancelAndReset + "\x1b[20;1H\r\n"},
    {"a smaller terminal: the last row it has",
     {40, 10},
     [](Console& c) {
       c.clearScreen();
       c.moveCursor(1, 15);
       // Row 15 is the lowest drawn row of the model, but the terminal has 10, so the stop
       // position is limited to row 10.
       c.write("below the terminal");
       c.moveCursor(5, 3);
     },
     kCancelAndReset + "\x1b[3;5H",
     kCancelAndReset + "\x1b[10;1H\r\n"},
};

class SignalBytesTest : public testing::TestWithParam<SignalBytesCase> {};

TEST_P(SignalBytesTest, FollowTheFrameDrawn) {
  const SignalBytesCase& c = GetParam();
  Rig rig;
  rig.terminal.size_ = c.size;
  c.run(rig.console);
  ASSERT_EQ(rig.console.finish(), 0);
  EXPECT_EQ(rig.terminal.endBytes, c.onEnd);
  EXPECT_EQ(rig.terminal.stopBytes, c.onStop);
}

INSTANTIATE_TEST_SUITE_P(Signal, SignalBytesTest, testing::ValuesIn(kSignalBytesCases));

// There is no alarm here, so a held change waits for the first console call at or after the
// frame's time, or for finish. One millisecond short of the interval still holds; exactly the
// interval draws.
TEST(TerminalOutputTest, FramesAreThrottledAndTheLastOneAlwaysDrawn) {
  Rig rig;
  rig.console.clearScreen();
  const std::size_t first = rig.sink.text().size();
  EXPECT_GT(first, 0u);
  rig.console.write("fast");
  rig.terminal.now_ += TerminalOutput::kFrameMilliseconds - 1;
  rig.console.write("er");
  EXPECT_EQ(rig.sink.text().size(), first) << "a frame within the interval";
  rig.terminal.now_ += 1;
  // This frame is taken from the screen as it is now, so it carries "fast" and "er" along with the
  // new character.
  rig.console.write("!");
  const std::size_t second = rig.sink.text().size();
  EXPECT_GT(second, first);
  rig.console.write("?");
  EXPECT_EQ(rig.sink.text().size(), second);
  rig.console.finish();

  TestTerminal terminal({80, 25}, nullptr);
  std::string all = rig.sink.text();
  all.resize(all.size() - kReset.size());
  EXPECT_EQ(terminal.replay(all), "");
  EXPECT_EQ(terminal.differenceFrom(rig.console.screen()), "");
}

TEST(TerminalOutputTest, SmallerTerminalShowsWhatFitsAndResizeRedraws) {
  Rig rig;
  rig.terminal.size_ = {40, 10};
  rig.console.clearScreen();
  rig.console.moveCursor(1, 12);
  // Fills row 12, which a terminal of 10 rows does not show; after the resize the row is visible,
  // cut at column 60.
  rig.console.write(std::string(80, 'w'));
  rig.terminal.now_ += 100;
  rig.console.moveCursor(35, 3);
  const std::size_t before = rig.sink.text().size();
  // No redraw request is made: draw notices that the size differs from that of the frame shown and
  // starts again with a clear.
  rig.terminal.size_ = {60, 20};
  rig.terminal.now_ += 100;
  rig.console.write("after resize");
  rig.console.finish();

  std::string resized = screenPhase(rig.sink.text(), before);
  resized.resize(resized.size() - kReset.size());
  TestTerminal terminal({60, 20}, nullptr);
  EXPECT_EQ(terminal.replay(resized), "");
  EXPECT_EQ(terminal.differenceFrom(rig.console.screen()), "");
}

TEST(TerminalOutputTest, FailedWriteEndsTheRunAndFinishStillRestores) {
  Rig rig;
  rig.console.clearScreen();
  rig.sink.failWith(5);
  // Without this step the write would be held, and the failing sink would not be reached.
  rig.terminal.now_ += 100;
  EXPECT_THROW(rig.console.write("x"), RuntimeFailure);
  EXPECT_TRUE(rig.console.outputFailed());
  // The failure is still reported by finish, and the events below show that it did not keep the
  // modes from being restored.
  EXPECT_EQ(rig.console.finish(), 5);
  EXPECT_EQ(rig.terminal.events, (std::vector<std::string>{"quiet", "restore"}));
}

TEST(TerminalOutputTest, AFrameTheSinkLeavesOutIsDroppedAndTheNextDrawnWhole) {
  Rig rig;
  rig.console.clearScreen();
  rig.console.writeLine("shown");
  rig.sink.failWith(kBytesLeftOut);  // the terminal took none of the next frame
  rig.terminal.now_ += 100;
  rig.console.writeLine("left out");
  // A frame left out is not an error: draw returns 0 and only forgets what the terminal shows.
  EXPECT_FALSE(rig.console.outputFailed());
  rig.sink.failWith(0);
  const std::size_t before = rig.sink.text().size();
  rig.terminal.now_ += 100;
  rig.console.write("after");
  EXPECT_EQ(rig.console.finish(), 0);

  // What was cut short is cancelled, then all of the screen is drawn again.
  std::string redrawn = rig.sink.text().substr(before);
  // The cancel byte comes before the clear, which is why the clear is looked for at offset 1.
  ASSERT_TRUE(redrawn.starts_with("\x18")) << redrawn;
  redrawn = screenPhase(redrawn, 1);
  ASSERT_TRUE(redrawn.ends_with(kReset));
  redrawn.resize(redrawn.size() - kReset.size());
  TestTerminal terminal({80, 25}, nullptr);
  EXPECT_EQ(terminal.replay(redrawn), "");
  EXPECT_EQ(terminal.differenceFrom(rig.console.screen()), "");
}

/// An alarm the test rings by hand: it records the times it is set for, and its stop.
class FakeAlarm : public FrameAlarm {
 public:
  explicit FakeAlarm(std::vector<std::string>& events) : events_(events) {}
  // Only notes the wait and starts no timer; the test decides when, and how early or late, the
  // ring comes.
  void set(std::int64_t milliseconds) override { sets.push_back(milliseconds); }
  void stop() override { events_.push_back("stop"); }

  std::vector<std::int64_t> sets;

 private:
  std::vector<std::string>& events_;
};

/// A rig whose output holds frames back for an alarm; a first frame is on the terminal.
struct AlarmRig : Rig {
  // Leaves every test at the same point: a frame drawn at this very moment, nothing held, no alarm
  // pending, the cursor at column 1 of row 2. The next change is therefore held and sets the alarm
  // for the full interval, less whatever time the test lets pass first.
  AlarmRig() {
    output.useAlarm(alarm);
    console.clearScreen();
    console.writeLine("first frame");  // held back: the clear was just drawn
    console.moveCursor(1, 20);
    console.write("row 20");
    console.moveCursor(1, 2);
    terminal.now_ += 100;
    output.drawHeldFrame();
    // Drops the wait set while preparing, so a test sees only its own.
    alarm.sets.clear();
    shown = sink.text().size();
  }
  /// The whole output replayed on a terminal: "" when it shows the console's screen.
  std::string difference() {
    TestTerminal replayed({80, 25}, nullptr);
    const std::string fault = replayed.replay(sink.text());
    return fault.empty() ? replayed.differenceFrom(console.screen()) : fault;
  }

  FakeAlarm alarm{terminal.events};
  std::size_t shown = 0;
};

struct HeldCase {
  const char* name;
  std::function<void(Console&)> run;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
  *os << c.name;
}

// The cases differ in which rows an operation changes, and so in which rows hold must copy; a row
// missed would show as a difference once the held frame is drawn. With the cursor starting on row
// 2, the 100 characters of the wrap case touch rows 2 and 3.
const HeldCase kHeldCases[] = {
    {"text on one row", [](Console& c) { c.write("Scanning directory lists ..... "); }},
    {"line ends over rows", [](Console& c) { c.write("a\r\nb\nc"); }},
    {"a wrap past column 80", [](Console& c) { c.write(std::string(100, 'w')); }},
    {"a scroll",
     [](Console& c) {
       c.moveCursor(1, 25);
       // The line end on row 25 moves every row up, so copying only the cursor's rows would leave
       // the others stale.
       c.write("bottom\r\nscrolled");
     }},
    {"a clear to the end of a line",
     [](Console& c) {
       c.moveCursor(4, 1);
       c.setBackground(1);
       c.clearToEndOfLine();
     }},
    {"a clear of the screen",
     [](Console& c) {
       // Only the first clear is drawn at once; a later one is held like any change, with all its
       // rows copied.
       c.clearScreen();
       c.write("y");
     }},
    {"moves and colours only",
     [](Console& c) {
       c.setForeground(12);
       c.moveCursor(40, 12);
     }},
    {"values at fixed places",
     [](Console& c) {
       c.moveCursor(18, 10);
       c.write("123");
       c.moveCursor(18, 11);
       c.write("45%");
       c.moveCursor(18, 10);
       c.write("124");
     }},
};

class HeldFrameTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldFrameTest, IsDrawnWhenTheAlarmRings) {
  AlarmRig rig;
  rig.terminal.now_ += 5;
  GetParam().run(rig.console);
  EXPECT_EQ(rig.sink.text().size(), rig.shown) << "held back, not drawn";
  // A single wait, however many operations the case runs: the first sets the alarm and the rest
  // are added to the held frame.
  EXPECT_EQ(rig.alarm.sets, std::vector<std::int64_t>{TerminalOutput::kFrameMilliseconds - 5});
  rig.terminal.now_ += TerminalOutput::kFrameMilliseconds;
  rig.output.drawHeldFrame();
  EXPECT_EQ(rig.difference(), "");
  const std::size_t drawn = rig.sink.text().size();
  rig.output.drawHeldFrame();  // rung again with nothing held: nothing more
  EXPECT_EQ(rig.sink.text().size(), drawn);
}

INSTANTIATE_TEST_SUITE_P(Held, HeldFrameTest, testing::ValuesIn(kHeldCases));

// With 10 milliseconds gone the frame is not due, so the ring draws nothing and sets the alarm for
// the remainder.
TEST(TerminalOutputTest, AlarmRingingEarlyIsSetAgain) {
  AlarmRig rig;
  rig.console.write("held");
  rig.terminal.now_ += 10;
  rig.output.drawHeldFrame();
  EXPECT_EQ(rig.sink.text().size(), rig.shown);
  EXPECT_EQ(rig.alarm.sets, (std::vector<std::int64_t>{TerminalOutput::kFrameMilliseconds,
                                                       TerminalOutput::kFrameMilliseconds - 10}));
}

TEST(TerminalOutputTest, WhileTheAlarmIsSetOperationsAreOnlyHeld) {
  AlarmRig rig;
  rig.console.write("held");
  // Taken after the first held write, which had to read the clock to work out the wait.
  const int reads = rig.terminal.clockReads;
  rig.terminal.now_ += 1000;  // long past the frame's time: still the alarm's to draw
  for (int i = 0; i < 100; ++i) {
    rig.console.moveCursor(18, 10);
    rig.console.write(std::to_string(i));
  }
  EXPECT_EQ(rig.terminal.clockReads, reads) << "the clock read for a held operation";
  EXPECT_EQ(rig.sink.text().size(), rig.shown);
  EXPECT_EQ(rig.alarm.sets.size(), 1u);
  rig.output.drawHeldFrame();
  EXPECT_EQ(rig.difference(), "");
}

TEST(TerminalOutputTest, WantsChangesExceptWhileAFrameWaitsForTheAlarm) {
  AlarmRig rig;
  EXPECT_TRUE(rig.output.wantsChanges())
      << "a frame was just drawn: the next change sets the alarm";
  rig.console.write("held");
  EXPECT_FALSE(rig.output.wantsChanges()) << "the alarm is set: a change now is only held";
  rig.terminal.now_ += 10;
  rig.output.drawHeldFrame();  // early: set again
  EXPECT_FALSE(rig.output.wantsChanges());
  rig.terminal.now_ += TerminalOutput::kFrameMilliseconds;
  rig.output.drawHeldFrame();
  EXPECT_TRUE(rig.output.wantsChanges()) << "the held frame is drawn: the next change is shown";
  // Before the first clear the console's output is a stream: every change is shown.
  Rig stream;
  // The stream phase holds no frames, so the flag behind wantsChanges stays clear.
  stream.console.write("x");
  EXPECT_TRUE(stream.output.wantsChanges());
}

TEST(TerminalOutputTest, FailedHeldFrameEndsTheRunAtTheNextCall) {
  AlarmRig rig;
  rig.console.write("held");
  rig.sink.failWith(5);
  rig.terminal.now_ += TerminalOutput::kFrameMilliseconds;
  // The ring has no console caller to report to, so the failure is kept and returned by the next
  // operation, which makes the console throw.
  rig.output.drawHeldFrame();
  EXPECT_THROW(rig.console.moveCursor(1, 2), RuntimeFailure);
  EXPECT_TRUE(rig.console.outputFailed());
}

// The alarm must be stopped before the modes are restored, and the text still held goes out with
// finish without waiting for its time.
TEST(TerminalOutputTest, FinishStopsTheAlarmFirst) {
  AlarmRig rig;
  rig.console.write("held");
  EXPECT_EQ(rig.console.finish(), 0);
  EXPECT_EQ(rig.terminal.events, (std::vector<std::string>{"quiet", "stop", "restore"}));
  std::string all = rig.sink.text();
  all.resize(all.size() - kReset.size());
  TestTerminal terminal({80, 25}, nullptr);
  EXPECT_EQ(terminal.replay(all), "");
  EXPECT_EQ(terminal.differenceFrom(rig.console.screen()), "");
}

/// After a redraw request (the program stopped and continued, the terminal resized) what is
/// sent shows the whole screen on a terminal that has lost everything, without waiting for the
/// frame's time; the request is taken once.
struct RedrawCase {
  const char* name;
  std::function<void(AlarmRig&)> before;
  std::function<void(AlarmRig&)> trigger;
};

void PrintTo(const RedrawCase& c, std::ostream* os) {
  *os << c.name;
}

// The clock does not move in any case, so a frame that appears was drawn ahead of its time. With
// nothing held, the alarm draws the last frame shown again.
const RedrawCase kRedrawCases[] = {
    {"the next console call, right after a frame", [](AlarmRig&) {},
     [](AlarmRig& r) { r.console.write("x"); }},
    {"the next console call, while the alarm is set", [](AlarmRig& r) { r.console.write("held"); },
     [](AlarmRig& r) { r.console.write("more"); }},
    {"the alarm, with a frame held", [](AlarmRig& r) { r.console.write("held"); },
     [](AlarmRig& r) { r.output.drawHeldFrame(); }},
    {"the alarm, with nothing held", [](AlarmRig&) {},
     [](AlarmRig& r) { r.output.drawHeldFrame(); }},
};

class RedrawTest : public testing::TestWithParam<RedrawCase> {};

TEST_P(RedrawTest, DrawsTheWholeFrame) {
  AlarmRig rig;
  GetParam().before(rig);
  rig.terminal.redrawRequested = true;
  const std::size_t mark = rig.sink.text().size();
  GetParam().trigger(rig);
  EXPECT_FALSE(rig.terminal.redrawRequested);
  // A new terminal given only the bytes sent after the mark: a mere difference from the earlier
  // frame would leave its other rows empty.
  TestTerminal lost({80, 25}, nullptr);
  EXPECT_EQ(lost.replay(rig.sink.text().substr(mark)), "");
  EXPECT_EQ(lost.differenceFrom(rig.console.screen()), "");
  const std::size_t drawn = rig.sink.text().size();
  rig.output.drawHeldFrame();
  EXPECT_EQ(rig.sink.text().size(), drawn) << "drawn again without a request";
}

INSTANTIATE_TEST_SUITE_P(Redraw, RedrawTest, testing::ValuesIn(kRedrawCases));

}  // namespace
}  // namespace veldir
