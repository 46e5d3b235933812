#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"

namespace veldir {

// The options of the history of new files: --history=FILE (the file that keeps when each entry
// was first and last listed) and --new=DAYS (only the entries first listed at most DAYS days
// ago), each one argument anywhere after the list file. Each begins with "-", so the rest of
// the command line reads it as an option of the letter "-", which changes nothing.

/// What a command line asks of the history, or why it is refused.
struct HistoryChoice {
  std::optional<std::string> historyFile;
  std::optional<int> newDays;
  /// The one line for standard error when the command line is refused; empty otherwise.
  std::string refusal;
};

/// The exit code of a refused history option: nothing is read or created.
inline constexpr int kHistoryRefusedExitCode = 2;
/// The most days --new takes: ten years.
inline constexpr int kMostNewDays = 3650;

/// Reads the history options of arguments (the list file first). Each may be given more than
/// once with one value; two values, a --history that names no file, --new without --history or
/// with a value that is not a whole number from 0 to kMostNewDays are refused.
HistoryChoice chooseHistory(const std::vector<std::string>& arguments);

/// The lines --help shows on the history options, after those on the list forms.
void writeHistoryHelp(Console& console);

}  // namespace veldir
