#include "listing/progress_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/interrupt.h"
#include "screen/console.h"
#include "screen/pc_colours.h"
#include "screen/screen_output.h"

namespace veldir {
namespace {

/// An output that wants changes at the given calls of wantsChanges only (every one, none, or
/// every third), and counts the writes of the file number it is told of (digits on row 10).
class PacedOutput : public NoOutput {
 public:
  explicit PacedOutput(int every) : every_(every) {}
  int wrote(const Screen& screen, std::string_view bytes, TextAttribute) override {
    const bool digits = !bytes.empty() && bytes.find_first_not_of("0123456789") == bytes.npos;
    if (screen.cursorRow() == 10 && digits) ++numberWrites;
    return 0;
  }
  bool wantsChanges() const override { return every_ != 0 && ++asked_ % every_ == 0; }

  int numberWrites = 0;

 private:
  int every_;
  mutable int asked_ = 0;
};

/// A scan as the screen sees it: bases, each with its count of entries.
struct ProgressCase {
  const char* name;
  std::int32_t total;
  std::vector<std::int32_t> entries;  // a base each
  int interruptAfter = -1;            // the entries done when the interrupt is requested
};

const ProgressCase kCases[] = {
    {"every entry a new percentage", 200, {200}},
    {"the last entry's percentage not new", 1000, {3, 0, 5}},
    {"more entries than the total", 7, {4, 6}},
    {"a total of 0", 0, {2, 3}},
    {"an empty base last", 50, {20, 30, 0}},
    {"interrupted within a base", 300, {150, 150}, 77},
    {"interrupted at a base's end", 300, {150, 150}, 150},
};

/// Runs the case on console as the scan drives the display: the run's end (the interrupt)
/// brings the screen up to date as the scan's does. Returns the number of entries done.
std::int32_t runCase(const ProgressCase& c, Console& console, ManualInterrupt& interrupt) {
  ProgressDisplay progress(console, c.total);
  console.moveCursor(1, 7);
  console.setForeground(pc_colours::kLightCyan);
  progress.showTotalAndLabels();
  std::int32_t done = 0;
  try {
    std::int64_t number = 0;
    for (const std::int32_t count : c.entries) {
      FileBaseRecord base;
      base.name.assign(
          "\x03"
          "2Base");
      progress.showBase(base, ++number);
      console.setForeground(pc_colours::kLightCyan);
      for (std::int32_t k = 0; k < count; ++k) {
        progress.showDone(++done);
        if (done == c.interruptAfter) interrupt.request();
      }
    }
    progress.showPending();
  } catch (const Interrupted&) {
    progress.showPendingAtEnd();
  }
  return done;
}

class ProgressDisplayTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressDisplayTest, NumbersPutOffLeaveTheScreenAsDrawingEachAtOnce) {
  const ProgressCase& c = GetParam();
  ManualInterrupt drawnInterrupt;
  NoOutput everyChange;
  Console drawn(everyChange, drawnInterrupt);
  const std::int32_t entries = runCase(c, drawn, drawnInterrupt);
  for (const int every : {0, 3}) {
    ManualInterrupt interrupt;
    PacedOutput paced(every);
    Console console(paced, interrupt);
    runCase(c, console, interrupt);
    // The cells, the cursor and the attribute.
    EXPECT_TRUE(console.screen() == drawn.screen()) << "every " << every;
    EXPECT_EQ(console.screen().rowBytes(10), drawn.screen().rowBytes(10));
    EXPECT_EQ(console.screen().cursorColumn(), drawn.screen().cursorColumn()) << every;
    EXPECT_EQ(console.screen().cursorRow(), drawn.screen().cursorRow()) << every;
    if (every == 0) {
      // At most one drawing of the numbers a base, and one at the end.
      EXPECT_LE(paced.numberWrites, static_cast<int>(c.entries.size()) + 1);
      EXPECT_LT(paced.numberWrites, entries);
    }
  }
}

void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressDisplayTest, testing::ValuesIn(kCases));

}  // namespace
}  // namespace veldir
