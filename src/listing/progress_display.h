#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "listing/records.h"
#include "screen/console.h"

namespace veldir {

/// The scan's screen: the total on row 7, the labels on rows 9 to 11 and the values drawn
/// beside them from column 18 (the current base, the file number, the percentage).
///
/// The numbers, which change at every entry, are put into the screen only while the console's
/// output can show a change before its next frame (Console::wantsChanges), before a base is
/// shown, and at showPending: the screen then stands exactly as if each had been drawn at once,
/// the cursor and the colours too.
class ProgressDisplay {
 public:
  ProgressDisplay(Console& console, std::int32_t total) : console_(console), total_(total) {}

  /// Ends row 7 with the total, then draws the labels; leaves the colour at 11.
  void showTotalAndLabels();
  /// Shows the base being read on row 9, in colour 14.
  void showBase(const FileBaseRecord& base, std::int64_t number);
  /// Shows the file number on row 10 and, when it changed (and always the first time), the
  /// percentage on row 11, in the colour then current; ends the run first when the interrupt is
  /// requested, as a drawing would.
  void showDone(std::int32_t done) {
    // Once per entry, so here in the header: only noted, unless the output can show it now.
    console_.interrupt().check();
    previousDone_ = std::exchange(done_, done);
    pending_ = true;
    if (console_.wantsChanges()) drawPending();
  }
  /// Draws the numbers put off, if any; the scan calls it when its last entry is done.
  void showPending();
  /// showPending once the run's end is decided: without a look at the interrupt, and a failure
  /// to show them dropped (Console::drawAfterEnd).
  void showPendingAtEnd();

 private:
  /// Draws the numbers put off: the file number, the percentage when it is not the one on the
  /// screen, then the cursor where the last showDone would have left it.
  void drawPending();

  Console& console_;
  std::int32_t total_;
  std::optional<std::int32_t> done_;          // the number of the last showDone
  std::optional<std::int32_t> previousDone_;  // that of the one before
  std::optional<std::int32_t> drawnPercent_;  // the percentage on the screen
  bool pending_ = false;                      // a showDone not yet drawn
};

}  // namespace veldir
