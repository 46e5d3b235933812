#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "platform/clock.h"

namespace veldir {

// Dates as the board stores them, eight-character texts mm/dd/yy; two-digit years are 1900 plus
// their value and running day numbers count from 1 January 1985. All numbers are signed 16-bit.

/// More than two characters: the last two; one: "0" and it; empty or two: unchanged.
Text padTwoDigits(const Text& text);

/// Today as mm/dd/yy.
Text todayText(const Clock& clock);

/// True for a year divisible by 4 and either by 400 or not by 100 (the Gregorian rule).
bool isLeapYear(std::int16_t year);

/// From the table "312831303130313130313031"; a month of 0 or less reads January's pair, a
/// month of 13 or more reads past the table and gives 0.
std::int16_t daysInMonth(std::int16_t month, std::int16_t year);

/// The days of the months before month in year; 0 for month 1 or less.
std::int16_t daysBeforeMonth(std::int16_t month, std::int16_t year);

/// Days since 1 January 1985 of a mm/dd/yy text; 0 for a year before 1985.
std::int16_t dayNumber(const Text& date);

/// Age in whole years from a birth date text, against today's date.
std::int16_t ageFromBirthDate(const Text& birthDate, const Clock& clock);

}  // namespace veldir
