#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldir {

/// A calendar day as the history keeps it: days since 1 January 1970 (proleptic Gregorian), so
/// that two dates subtract to the days between them.
struct HistoryDate {
  std::int32_t days = 0;
  friend auto operator<=>(const HistoryDate&, const HistoryDate&) = default;
};

/// The date of year, month (1-12) and day (1 to the days of that month), as the caller checked.
HistoryDate historyDateOf(int year, int month, int day);

/// A date written YYYY-MM-DD (ISO 8601), year 0001 to 9999; none for any other text or a day
/// that is not in its month.
std::optional<HistoryDate> parseIsoDate(std::string_view text);
/// parseIsoDate into date: false for a text that is no date (date then as it was).
bool readIsoDate(std::string_view text, HistoryDate& date);

/// readIsoDate for texts that mostly repeat the one before or its month, as a history's date
/// fields do line after line: the last text read is kept with its date, and its month with the
/// date of its first day and its length, so that a date of that month costs its two day digits.
class IsoDateReader {
 public:
  bool read(std::string_view text, HistoryDate& date);

 private:
  char text_[10] = {};  // the last text read, a date
  HistoryDate date_;
  HistoryDate monthStart_;  // the first day of its month
  int monthDays_ = 0;       // the days of its month
};

/// The date as YYYY-MM-DD.
std::string isoDateText(HistoryDate date);
/// isoDateText, appended to out.
void appendIsoDate(std::string& out, HistoryDate date);

}  // namespace veldir
