/*
 * Reads --history= and --new= from the command line in one pass and gives back either what they
 * ask for or a single line of refusal. The first fault met from left to right decides the refusal;
 * the rule that --new needs --history is judged after the pass, because the two may come in either
 * order. Arguments of other kinds are passed over without a word.
 */
#include "driver/history_options.h"

#include <string_view>

#include "base/short_string.h"
#include "common/held_argument.h"

namespace veldir {

namespace {

// The "=" is part of the word and the match is exact, so "--history" alone or "--HISTORY=x" is not
// taken as this option.
constexpr std::string_view kHistoryWord = "--history=";
constexpr std::string_view kNewWord = "--new=";

/// The days of a --new value: decimal digits alone, at most kMostNewDays; none otherwise.
std::optional<int> daysOf(std::string_view value) {
  // Nine digits at most keep the sum below within an int (999999999 fits). Leading zeros count
  // towards the nine: "007" gives 7, but ten digits are refused even when their value is small.
  if (value.empty() || value.size() > 9) return std::nullopt;
  int days = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  if (days > kMostNewDays) return std::nullopt;
  return days;
}

// Indented as the usage screen's notes are, each line within 79 columns.
constexpr std::string_view kHelpLines[] = {
    "",
    "       New files (a history kept by veldir, after the list file):",
    "         --history=FILE  = keeps in FILE when each file was first listed",
    "         --new=DAYS      = only the files first listed at most DAYS days ago",
    "                           VELDIR NEW.TXT --history=HISTORY.TXT --new=7",
};

// Starts from a new choice, so a refusal never carries a file or a number of days read before it.
HistoryChoice refused(std::string line) {
  HistoryChoice choice;
  choice.refusal = std::move(line);
  return choice;
}

}  // namespace

HistoryChoice chooseHistory(const std::vector<std::string>& arguments) {
  HistoryChoice choice;
  // Starts at 1 because argument 0 is the list file, even when it looks like an option.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.starts_with(kHistoryWord)) {
      const std::string file(argument.substr(kHistoryWord.size()));
      if (file.empty()) return refused("veldir: --history=FILE names no file");
      if (choice.historyFile && *choice.historyFile != file) {
        return refused("veldir: give at most one --history=FILE (here " +
                       quotedArgument(*choice.historyFile) + " and " + quotedArgument(file) + ")");
      }
      choice.historyFile = file;
    } else if (argument.starts_with(kNewWord)) {
      const std::string_view value = argument.substr(kNewWord.size());
      const std::optional<int> days = daysOf(value);
      if (!days) {
        return refused("veldir: --new=DAYS takes a whole number of days from 0 to " +
                       std::to_string(kMostNewDays) + ", not " + quotedArgument(value));
      }
      // Compares the numbers, not their spelling: --new=0 and --new=0000 agree, while 7 and 3 are
      // refused.
      if (choice.newDays && *choice.newDays != *days) {
        return refused("veldir: give at most one --new=DAYS (here " +
                       std::to_string(*choice.newDays) + " and " + std::to_string(*days) + ")");
      }
      choice.newDays = days;
    }
  }
  if (choice.newDays && !choice.historyFile) {
    return refused(
        "veldir: --new=DAYS needs --history=FILE, the file that tells which files "
        "are new");
  }
  return choice;
}

void writeHistoryHelp(Console& console) {
  for (std::string_view line : kHelpLines)
    console.writeLine(line);
}

}  // namespace veldir
