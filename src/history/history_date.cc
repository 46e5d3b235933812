/*
 * Converts between year-month-day text and a day count in which 1 January 1970 is 0, by the
 * Gregorian leap rule. readIsoDate checks the form and the calendar before it counts, while
 * historyDateOf trusts its arguments to be in range. IsoDateReader keeps the last date it read
 * with its month's start and length, so that another day of that month needs only its two last
 * digits, and it turns to readIsoDate for any other month. A failed read leaves the caller's date
 * as it was.
 */
#include "history/history_date.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace veldir {

namespace {

bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

/// Writes value as count decimal digits, leading zeros kept, at out.
void putDigits(char* out, int value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// Days from the civil date: the year counted from March, so that the leap day ends it, in eras
// of 400 years (146097 days).
HistoryDate historyDateOf(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  // Division rounds toward zero, so negative years are shifted first to round down: year -1 falls
  // in era -1 as its year 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // The fraction gives the days before a month counted from March: for May, (153 * 2 + 2) / 5 is
  // 61, the 31 of March and 30 of April.
  const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return HistoryDate{era * 146097 + dayOfEra - 719468};
}

std::optional<HistoryDate> parseIsoDate(std::string_view text) {
  HistoryDate date;
  if (!readIsoDate(text, date)) return std::nullopt;
  return date;
}

bool readIsoDate(std::string_view text, HistoryDate& date) {
  // Read at every line of a history, twice: the digits taken one by one, the day counted from
  // 1 January of year 1 (719162 days before 1970) by whole years and a table of months.
  static constexpr std::array<int, 12> kDaysBefore{0, 31, 59, 90, 120, 151, 181, 212, 243, 273,
                                                   304, 334};
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int digits[10];
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    // A character below '0' wraps to a huge unsigned value, so the one test refuses both sides of
    // the digits.
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return false;
    digits[i] = static_cast<int>(digit);
  }
  const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const int month = digits[5] * 10 + digits[6];
  const int day = digits[8] * 10 + digits[9];
  // The month is tested before daysIn, which uses it as an index into its table.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return false;
  const int before = year - 1;
  const int dayOfYear = kDaysBefore[static_cast<std::size_t>(month - 1)] +
                        (month > 2 && isLeap(year) ? 1 : 0) + day - 1;
  // For 2000-03-01, before is 1999 and gives 730119 days, dayOfYear is 59 + 1 = 60, and the result
  // is 11017.
  date.days = before * 365 + before / 4 - before / 100 + before / 400 + dayOfYear - 719162;
  return true;
}

bool IsoDateReader::read(std::string_view text, HistoryDate& date) {
  if (text.size() != sizeof text_) return false;
  // Eight bytes and two compared as words (a call to memcmp costs more than the rest).
  std::uint64_t head;
  std::uint64_t keptHead;
  std::memcpy(&head, text.data(), 8);
  std::memcpy(&keptHead, text_, 8);
  // Equal heads mean the same year, month and dashes, already checked when they were kept. A month
  // has at least 28 days, so 0 in monthDays_ means that none is held.
  if (head == keptHead && monthDays_ != 0) {
    if (text[8] == text_[8] && text[9] == text_[9]) {
      date = date_;
      return true;
    }
    const unsigned tens = static_cast<unsigned char>(text[8]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(text[9]) - unsigned{'0'};
    if (tens > 9 || ones > 9) return false;
    const int day = static_cast<int>(tens * 10 + ones);
    if (day < 1 || day > monthDays_) return false;
    date_ = HistoryDate{monthStart_.days + day - 1};
  } else {
    HistoryDate read;
    if (!readIsoDate(text, read)) return false;
    const int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 +
                     (text[3] - '0');
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    date_ = read;
    // After 2024-02-10 the start is nine days back, so 2024-02-15 is later found as the start plus
    // 14.
    monthStart_ = HistoryDate{read.days - (day - 1)};
    monthDays_ = daysIn(year, month);
  }
  // Reached only after a good read, so refused text does not disturb the month held.
  std::memcpy(text_, text.data(), sizeof text_);
  date = date_;
  return true;
}

std::string isoDateText(HistoryDate date) {
  std::string text;
  appendIsoDate(text, date);
  return text;
}

void appendIsoDate(std::string& out, HistoryDate date) {
  // The inverse of historyDateOf.
  const int z = date.days + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int dayOfEra = z - era * 146097;
  // Leap days are taken out before dividing by 365. Day 1460 is the 29 February that ends year 3:
  // less one it gives 3, where 1460 / 365 would give 4.
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March here: day 61 gives mp 2, which is May, and day 1 of it.
  const int mp = (5 * dayOfYear + 2) / 153;
  const int day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int month = mp < 10 ? mp + 3 : mp - 9;
  const int year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[10];
  putDigits(text, year, 4);
  text[4] = '-';
  putDigits(text + 5, month, 2);
  text[7] = '-';
  putDigits(text + 8, day, 2);
  out.append(text, sizeof text);
}

}  // namespace veldir
