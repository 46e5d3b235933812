#pragma once

// The settings section of a whole-run fuzz input (board_input.h): how the machine around the
// board stands for one run. One setting a line, a word and its values split at blanks; a line
// that is no setting, a value that is no number or out of range, is read as near as it can be
// (numbers are clamped into their range), so that every input stands for some real run:
//
//   clock Y M D h m s STEP   the date (1985 to 2099) and time of day at start-up; each read of
//                            the time moves the clock on by STEP hundredths (0 to 360000), so
//                            that a run may cross midnight, and the date with it
//   env NAME=VALUE           an environment variable (VELDIR_DRIVE_C, VELDIR_READ_ONLY, ...)
//   name K NAME              board file K (0 status.dat ... 7 D3.dir, board_input.h) is written
//                            under NAME: another letter case, an 8.3 cut, a trailing dot, a
//                            drive's folder, twins of one name in two cases
//   twin K NAME              a second file under NAME holding board file K's bytes
//   list NAME                the list file's name (the first argument); "list" alone: a run
//                            with no argument at all
//   old TEXT                 a list file from before, holding TEXT ("\r", "\n" and "\\"
//                            stand for CR, LF and a backslash), there before the run
//   fail KIND N CODE         the Nth operation of KIND (open, readat, read, write, size, close,
//                            list, any) fails with CODE (an index into kFailureCodes)
//   repeat K COUNT LENGTH    the last LENGTH bytes of board file K's section stand COUNT times:
//                            a board of thousands of entries from a few hundred bytes
//   interrupt N              Ctrl-C: the interrupt is found requested from its Nth look on
//   stdout N                 standard output fails (EPIPE, its reader gone) from its Nth write
//   deny K RIGHT             board file K (under its name on disk) may not be read ("read"),
//                            or not written ("write"), or neither ("both")
//
// A NUL cuts a name or a value short, as it ends an argument or a variable on a real machine.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "support/failing_file_system.h"

namespace veldir::fuzzing {

/// The codes an injected failure takes: the system's (an I/O error, no descriptors, no memory),
/// the board's (missing, may not be read), and a write that stops short of its length.
inline constexpr std::array<int, 6> kFailureCodes = {EIO, ENOENT, EACCES, EMFILE, ENOMEM, 101};

/// The operation kinds a fail setting names, by their word.
inline constexpr std::array<std::pair<std::string_view, FileOperation>, 8> kOperationWords = {{
    {"open", FileOperation::kOpen},
    {"readat", FileOperation::kReadAt},
    {"read", FileOperation::kRead},
    {"write", FileOperation::kWrite},
    {"size", FileOperation::kSize},
    {"close", FileOperation::kClose},
    {"list", FileOperation::kList},
    {"any", FileOperation::kAny},
}};

inline constexpr std::int64_t kMostRepeats = 20000;
inline constexpr std::size_t kMostRepeatedBytes = 4 * 1024 * 1024;

/// Where the clock starts and how far it moves at each read of the time.
struct ClockStart {
  CalendarDate date{2024, 6, 15, 6};
  TimeOfDay time{12, 0, 0, 0};
  std::int64_t stepHundredths = 0;
};

struct InjectedFailure {
  FileOperation kind = FileOperation::kAny;
  std::int64_t nth = 1;
  int code = EIO;
};

/// A right taken from a board file: bit 0 reading, bit 1 writing.
struct Denial {
  std::size_t file = 0;
  int rights = 0;
};

struct Repeat {
  std::size_t file = 0;
  std::int64_t count = 1;
  std::size_t length = 0;
};

/// What a settings section stands for.
struct RunSettings {
  ClockStart clock;
  std::map<std::string, std::string> environment;
  std::map<std::size_t, std::string> names;
  std::vector<std::pair<std::size_t, std::string>> twins;
  /// The first argument; none for a run without arguments.
  std::optional<std::string> listFile = std::string("FILES.TXT");
  std::optional<std::string> oldList;
  std::optional<InjectedFailure> failure;
  std::vector<Repeat> repeats;
  std::vector<Denial> denials;
  std::optional<std::int64_t> interruptAt;
  std::optional<std::int64_t> outputFailsAt;
};

/// text up to its first NUL.
inline std::string beforeNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

/// The number a word begins with (an optional "-" and digits), clamped to [low, high]; low when
/// it holds none.
inline std::int64_t numberIn(std::string_view word, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  std::size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) i = 1;
  bool any = false;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    any = true;
    value = std::min<std::int64_t>(value * 10 + (word[i] - '0'), std::int64_t{1} << 40);
  }
  if (!any) return low;
  if (negative) value = -value;
  return std::clamp(value, low, high);
}

/// The words of a line split at blanks, the last one taking the rest of the line from the
/// (count)th on.
inline std::vector<std::string_view> wordsOf(std::string_view line, std::size_t count) {
  std::vector<std::string_view> words;
  while (words.size() + 1 < count) {
    const std::size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) return words;
    line.remove_prefix(blank + 1);
  }
  words.push_back(line);
  return words;
}

/// "\r", "\n" and "\\" in text as the bytes they stand for.
inline std::string unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'r') {
      bytes += '\r';
    } else if (next == 'n') {
      bytes += '\n';
    } else {
      bytes += next;
    }
  }
  return bytes;
}

inline int daysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

/// Days since 1 January 1970 of a date (the civil calendar), and back.
inline std::int64_t daysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

inline CalendarDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  const std::int64_t weekday = (days - 719468 + 4) % 7;  // 1 January 1970 was a Thursday
  return {year, month, day, static_cast<int>(weekday < 0 ? weekday + 7 : weekday)};
}

/// A clock that starts where the input says and moves on by a fixed step each time the time of
/// day is read: the date follows, so a run that reads the time often may cross midnight.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(const ClockStart& start)
      : startDay_(daysFromCivil(start.date.year, start.date.month, start.date.day)),
        startHundredths_(((start.time.hour * 60 + start.time.minute) * 60 + start.time.second) *
                             std::int64_t{100} +
                         start.time.hundredths),
        step_(start.stepHundredths) {}

  CalendarDate currentDate() const override {
    return civilFromDays(startDay_ + (startHundredths_ + elapsed_) / kDay);
  }
  TimeOfDay currentTime() const override {
    const std::int64_t inDay = (startHundredths_ + elapsed_) % kDay;
    elapsed_ += step_;
    return {static_cast<int>(inDay / 360000), static_cast<int>(inDay / 6000 % 60),
            static_cast<int>(inDay / 100 % 60), static_cast<int>(inDay % 100)};
  }
  /// The date and the time of one reading, in universal time: a board's clock has no offset.
  /// This reading leaves the clock where it is: only the JSON list's stamp reads it, and a form
  /// that reads the time once more than the text list must not show the text run's screen a
  /// step later (a real clock does not move because it is read).
  LocalMoment now() const override {
    const std::int64_t at = startHundredths_ + elapsed_;
    const std::int64_t inDay = at % kDay;
    return {civilFromDays(startDay_ + at / kDay),
            {static_cast<int>(inDay / 360000), static_cast<int>(inDay / 6000 % 60),
             static_cast<int>(inDay / 100 % 60), static_cast<int>(inDay % 100)},
            0};
  }

 private:
  static constexpr std::int64_t kDay = 24 * 60 * 60 * 100;
  std::int64_t startDay_;
  std::int64_t startHundredths_;
  std::int64_t step_;
  mutable std::int64_t elapsed_ = 0;
};

inline ClockStart clockOf(const std::vector<std::string_view>& words) {
  const auto at = [&](std::size_t i, std::int64_t low, std::int64_t high) {
    return static_cast<int>(numberIn(i < words.size() ? words[i] : "", low, high));
  };
  ClockStart start;
  const int year = at(1, 1985, 2099);
  const int month = at(2, 1, 12);
  const int day = at(3, 1, daysIn(month, year));
  start.date = civilFromDays(daysFromCivil(year, month, day));
  start.time = {at(4, 0, 23), at(5, 0, 59), at(6, 0, 59), 0};
  start.stepHundredths = at(7, 0, 360000);
  return start;
}

/// The board file a K value names (0 to count - 1; out of range: the last).
inline std::size_t fileIndexOf(std::string_view word, std::size_t count) {
  return static_cast<std::size_t>(numberIn(word, 0, static_cast<std::int64_t>(count) - 1));
}

/// Reads a settings section; fileCount is the number of board files.
inline RunSettings parseRunSettings(std::string_view section, std::size_t fileCount) {
  RunSettings settings;
  while (!section.empty()) {
    const std::size_t end = section.find('\n');
    const std::string_view line = section.substr(0, end);
    section.remove_prefix(end == std::string_view::npos ? section.size() : end + 1);
    const std::string_view word = line.substr(0, line.find(' '));
    const std::string_view rest = word.size() < line.size() ? line.substr(word.size() + 1) : "";
    if (word == "clock") {
      settings.clock = clockOf(wordsOf(line, 8));
    } else if (word == "env") {
      const std::string variable = beforeNul(rest);
      const std::size_t equals = variable.find('=');
      if (equals != 0 && equals != std::string::npos) {
        settings.environment[variable.substr(0, equals)] = variable.substr(equals + 1);
      }
    } else if (word == "name" || word == "twin") {
      const std::vector<std::string_view> words = wordsOf(rest, 2);
      const std::string name = beforeNul(words.size() > 1 ? words[1] : "");
      if (name.empty()) continue;
      const std::size_t file = fileIndexOf(words[0], fileCount);
      if (word == "name") {
        settings.names[file] = name;
      } else {
        settings.twins.emplace_back(file, name);
      }
    } else if (word == "list") {
      settings.listFile = line.size() > word.size() ? std::optional(beforeNul(rest)) : std::nullopt;
    } else if (word == "old") {
      settings.oldList = unescaped(rest);
    } else if (word == "fail") {
      const std::vector<std::string_view> words = wordsOf(rest, 3);
      InjectedFailure failure;
      for (const auto& [name, kind] : kOperationWords) {
        if (words[0] == name) failure.kind = kind;
      }
      failure.nth = numberIn(words.size() > 1 ? words[1] : "", 1, 1'000'000);
      failure.code = kFailureCodes[static_cast<std::size_t>(
          numberIn(words.size() > 2 ? words[2] : "", 0, kFailureCodes.size() - 1))];
      settings.failure = failure;
    } else if (word == "interrupt") {
      settings.interruptAt = numberIn(rest, 1, 1'000'000);
    } else if (word == "stdout") {
      settings.outputFailsAt = numberIn(rest, 1, 1'000'000);
    } else if (word == "deny") {
      const std::vector<std::string_view> words = wordsOf(rest, 2);
      const std::string_view right = words.size() > 1 ? words[1] : "";
      int rights = 3;  // "both", or any other word
      if (right == "read") rights = 1;
      if (right == "write") rights = 2;
      settings.denials.push_back({fileIndexOf(words[0], fileCount), rights});
    } else if (word == "repeat") {
      const std::vector<std::string_view> words = wordsOf(rest, 3);
      Repeat repeat;
      repeat.file = fileIndexOf(words[0], fileCount);
      repeat.count = numberIn(words.size() > 1 ? words[1] : "", 1, kMostRepeats);
      repeat.length = static_cast<std::size_t>(numberIn(words.size() > 2 ? words[2] : "", 0, 4096));
      settings.repeats.push_back(repeat);
    }
  }
  return settings;
}

/// Applies a repeat to a file's bytes: its last length bytes stand count times, the whole no
/// longer than kMostRepeatedBytes.
inline void applyRepeat(std::string& bytes, const Repeat& repeat) {
  const std::size_t length = std::min(repeat.length, bytes.size());
  if (length == 0) return;
  const std::string pattern = bytes.substr(bytes.size() - length);
  for (std::int64_t i = 1; i < repeat.count && bytes.size() + length <= kMostRepeatedBytes; ++i) {
    bytes += pattern;
  }
}

}  // namespace veldir::fuzzing
