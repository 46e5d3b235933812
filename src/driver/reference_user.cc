/*
 * Sets the run's reference user and caller state to their start-up values, then changes them one
 * option at a time. buildReferenceUser has to run before applyOption, because it would reset
 * whatever an option had set. Both set the age through setAge, so the birth date and the given age
 * stay in step.
 */
#include "driver/reference_user.h"

#include "common/dates.h"
#include "common/text.h"
#include "common/time_of_day.h"

namespace veldir {

namespace {
void setAge(Run& run, std::int16_t age) {
  run.referenceUser.birthDate = birthDateForAge(age, run.platform.clock);
  run.referenceUser.givenAge = age;
}
}  // namespace

ShortString<8> birthDateForAge(std::int16_t age, const Clock& clock) {
  const Text today = todayText(clock);
  // The text is cut as mm/dd/yy: on 06/15/24 an age of 20 gives 24 - 20 = 4, padded to "04", so
  // the date is 06/15/04.
  const auto year = static_cast<std::int16_t>(textToInt(Text(today.view().substr(6, 2))) - age);
  Text date(today.view().substr(0, 6));
  date.append(padTwoDigits(intToText(year)).view());
  return ShortString<8>(date.view());
}

void buildReferenceUser(Run& run) {
  UserRecord& user = run.referenceUser;
  user.arFlags = {};
  user.sl = kStartupLevel;
  user.dsl = kStartupLevel;
  user.letterFlags = {};
  setAge(run, kStartupAge);
  user.sex = kStartupSex;
  user.points = 0;
  run.caller.connectionSpeed = ShortString<6>(kStartupSpeed);
  run.caller.addedTime1 = 0;
  run.caller.addedTime2 = 0;
  run.caller.usedTime = 0;
  run.caller.startStamp = clockStampNow(run.platform.clock);
  run.showExtendedDescriptions = true;
}

void applyOption(Run& run, char letter, std::string_view value) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  UserRecord& user = run.referenceUser;
  switch (letter) {
    case 'a':
      if (!value.empty() && value.front() == '!') {
        // A leading "!" adds the 27 characters from "@", the one just before "A", to "Z"; the rest
        // of the value is not looked at.
        for (unsigned char c = '@'; c <= 'Z'; ++c)
          user.addArFlag(c);
      } else {
        for (char c : value)
          user.addArFlag(static_cast<unsigned char>(c));
      }
      break;
    case 'd':
      // Only the low byte is kept: 256 becomes 0 and 300 becomes 44.
      user.dsl = static_cast<std::uint8_t>(textToInt(Text(value)) & 0xFF);
      break;
    case 'o':
      setAge(run, textToInt(Text(value)));
      break;
    case 's':
      user.sl = static_cast<std::uint8_t>(textToInt(Text(value)) & 0xFF);
      break;
    case 'v':
      run.showExtendedDescriptions = false;
      break;
    default:
      break;  // accepted, changes nothing: -u, -n and -r among them
  }
}

}  // namespace veldir
