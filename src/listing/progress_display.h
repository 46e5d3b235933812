#pragma once

#include <cstdint>
#include <optional>

#include "listing/records.h"
#include "screen/console.h"

namespace veldir {

/// The scan's screen: the total on row 7, the labels on rows 9 to 11 and the values drawn
/// beside them from column 18 (the current base, the file number, the percentage).
class ProgressDisplay {
 public:
  ProgressDisplay(Console& console, std::int32_t total) : console_(console), total_(total) {}

  /// Ends row 7 with the total, then draws the labels; leaves the colour at 11.
  void showTotalAndLabels();
  /// Shows the base being read on row 9, in colour 14.
  void showBase(const FileBaseRecord& base, std::int64_t number);
  /// Shows the file number on row 10 and, when it changed (and always the first time), the
  /// percentage on row 11, in the colour then current.
  void showDone(std::int32_t done);

 private:
  Console& console_;
  std::int32_t total_;
  std::optional<std::int32_t> lastPercent_;
};

}  // namespace veldir
