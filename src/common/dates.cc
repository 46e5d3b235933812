#include "common/dates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/text.h"

namespace veldir {

namespace {

/// Two digits per month, January first.
constexpr std::string_view kDaysPerMonth = "312831303130313130313031";

/// The number in the count characters of text from the 1-based position.
int numberAt(const Text& text, std::size_t position, std::size_t count) {
  return textToInt(text.substr(position, count));
}

std::int16_t narrow(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

Text padTwoDigits(const Text& text) {
  if (text.length() > 2) return text.substr(text.length() - 1, 2);
  if (text.length() == 1) {
    Text padded("0");
    padded.append(text.view());
    return padded;
  }
  return text;
}

Text todayText(const Clock& clock) {
  const CalendarDate date = clock.currentDate();
  // Each number's text keeps its first three characters before it is made two long.
  const auto field = [](int value) {
    return padTwoDigits(intToText(static_cast<std::int32_t>(value)).substr(1, 3));
  };
  Text today = field(date.month);
  today.append('/');
  today.append(field(date.day).view());
  today.append('/');
  today.append(field(date.year - 1900).view());
  return today;
}

bool isLeapYear(std::int16_t year) {
  return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

std::int16_t daysInMonth(std::int16_t month, std::int16_t year) {
  // The pair at 2 x month - 1: a month of 0 or less reads from the start of the table, one of
  // 13 or more reads past its end, an empty text, which gives 0.
  const int start = std::max(2 * month - 1, 1);
  int days = numberAt(Text(kDaysPerMonth), static_cast<std::size_t>(start), 2);
  if (month == 2 && isLeapYear(year)) ++days;
  return narrow(days);
}

std::int16_t daysBeforeMonth(std::int16_t month, std::int16_t year) {
  int days = 0;
  for (int m = 1; m < month; ++m)
    days += daysInMonth(narrow(m), year);
  return narrow(days);
}

std::int16_t dayNumber(const Text& date) {
  const int month = numberAt(date, 1, 2);
  const int day = numberAt(date, 4, 2);
  const int year = 1900 + numberAt(date, 7, 2);
  if (year < 1985) return 0;
  int days = 0;
  for (int y = 1985; y < year; ++y)
    days += isLeapYear(narrow(y)) ? 366 : 365;
  return narrow(days + daysBeforeMonth(narrow(month), narrow(year)) + day - 1);
}

std::int16_t ageFromBirthDate(const Text& birthDate, const Clock& clock) {
  const Text today = todayText(clock);
  // The two-digit years are subtracted as they stand: no century is added to either.
  int age = numberAt(today, 7, 2) - numberAt(birthDate, 7, 2);
  Text birthdayThisYear = birthDate.substr(1, 6);
  birthdayThisYear.append(today.substr(7, 2).view());
  if (dayNumber(birthdayThisYear) > dayNumber(today)) --age;
  return narrow(age);
}

}  // namespace veldir
