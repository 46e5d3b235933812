#include "common/access_letters.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "common/dates.h"
#include "common/text.h"
#include "common/time_of_day.h"

namespace veldir {

namespace {

/// The flag number the "R" test looks up for a character; -1 for a character that names none.
int letterFlagNumber(unsigned char c) {
  constexpr std::string_view kFlagsZeroToNine = "LCVBA*PEKM";
  const std::size_t k = kFlagsZeroToNine.find(static_cast<char>(c));
  if (k != std::string_view::npos) return static_cast<int>(k);
  if (c >= '1' && c <= '4') return 20 + (c - '1');
  return -1;
}

/// Seconds cut toward zero. The times compared are far inside the range in any run; the bounds
/// only keep the conversion defined for any value.
std::int64_t wholeSeconds(double seconds) {
  constexpr double kLimit = 9.2e18;
  if (seconds != seconds) return 0;
  if (seconds >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (seconds <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(seconds);
}

/// The truth of the test with this letter and argument, before any negation.
bool letterHolds(unsigned char letter, std::string_view argument, const UserRecord& user,
                 std::int16_t userNumber, const AccessContext& context) {
  const int n = textToInt(Text(argument));
  const unsigned char character = argument.empty() ? 0 : static_cast<unsigned char>(argument[0]);
  const CallerState& caller = context.caller;
  switch (letter) {
    case 'A':
      return userAge(user, context.clock) >= n;
    case 'B': {
      if (caller.connectionSpeed.view() == "KB") return true;
      Text hundreds(argument);  // the argument counts in hundreds
      hundreds.append("00");
      return textToInt(Text(caller.connectionSpeed.view())) >= textToInt(hundreds);
    }
    case 'D':
      return user.dsl >= n;
    case 'F':
      return user.hasArFlag(character);
    case 'G':
      return character == user.sex;
    case 'H':
      return context.clock.currentTime().hour == n;
    case 'P':
      return user.points >= n;
    case 'R': {
      const int flag = letterFlagNumber(character);
      return flag >= 0 && user.hasLetterFlag(flag);
    }
    case 'S':
      return user.sl >= n;
    case 'T':
      return wholeSeconds(timeLeft(caller, context.clock)) / 60 >= n;
    case 'U':
      return userNumber == n;
    case 'V':
      return user.dsl > caller.thresholdDsl || user.sl > caller.thresholdSl;
    case 'W':
      // The day is the first digit alone; with no digit there is no day to match.
      return !argument.empty() && character - '0' == context.clock.currentDate().dayOfWeek;
    case 'Y':
      return wholeSeconds(secondsSinceMidnight(context.clock)) / 60 >= n;
    default:
      // "C" is always false; "E" "I" "J" "K" "L" "M" "N" "O" "Q" "X" "Z" mean nothing.
      return false;
  }
}

}  // namespace

bool takesOneCharacter(unsigned char letter) {
  return letter == 'C' || letter == 'F' || letter == 'G' || letter == 'R' || letter == 'V' ||
         letter == 'X';
}

bool evaluateTest(std::string_view test, const UserRecord& user, std::int16_t userNumber,
                  const AccessContext& context) {
  const bool negated = !test.empty() && test.front() == '!';
  if (negated) test.remove_prefix(1);
  if (test.empty()) return negated;
  const auto letter = static_cast<unsigned char>(test.front());
  return letterHolds(letter, test.substr(1), user, userNumber, context) != negated;
}

std::int16_t userAge(const UserRecord& user, const Clock& clock) {
  if (user.givenAge) return *user.givenAge;
  return ageFromBirthDate(Text(user.birthDate.view()), clock);
}

}  // namespace veldir
