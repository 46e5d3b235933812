#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace veldir {

/// What veldir would do with the list file, told from what is there now: nothing is created,
/// opened or written to find it out.
struct ListFileCheck {
  enum class Verdict {
    kCreated,     ///< nothing of that name is there, and its folder may be written
    kReplaced,    ///< a file of that name is there, and may be written
    kCannotMake,  ///< veldir's open would fail: reason says why
  };
  std::string name;
  Verdict verdict = Verdict::kCreated;
  /// kCannotMake, as said after the name: "is a folder", "may not be written", "would be made
  /// in "x", which is missing", ...
  std::string reason;
  /// True when the guard refuses it: the list file is, or once created would be, one of the
  /// files the run reads (status.dat, uploads.dat, verbose.dat, user.lst, a directory file, a
  /// prefile).
  bool guardRefuses = false;
  /// True when the guard refuses it because it could never be put in place (a kernel file, a
  /// mount point of its own folder's device, an append-only or immutable file).
  bool neverPutInPlace = false;

  /// Whether veldir stops with "Unable to open output file".
  bool stops() const { return guardRefuses || neverPutInPlace || verdict == Verdict::kCannotMake; }
};

/// How veldir takes one argument after the list file.
struct ArgumentCheck {
  enum class Use {
    kCopied,   ///< a prefile that may be read: its lines go to the top of the list
    kSkipped,  ///< a prefile veldir passes over without a word: reason says why
    kOption,   ///< read as an option: effect says what it does
  };
  std::string argument;
  Use use = Use::kCopied;
  /// kSkipped: "is missing", "is a folder", "may not be read".
  std::string reason;
  /// kOption: the letter as veldir reads it, and what it changes ("SL", "changes nothing").
  char letter = 0;
  std::string effect;
};

/// What veldir would make of the history options (--history=FILE, --new=DAYS), as its own
/// start-up and counting pass told it: nothing is locked, created or replaced to find it out.
struct HistoryCheck {
  enum class Verdict {
    kRead,     ///< the history is there and sound: entries of format version are read
    kStarted,  ///< there is none: a new one is started, and every file listed tonight is new
    kRefused,  ///< veldir ends its run on the options or on the history: message says how
  };
  /// The history as given; empty where the options were refused before any file was looked at.
  std::string name;
  Verdict verdict = Verdict::kRead;
  /// The format version read, or the one a new history is written in.
  int version = 0;
  std::uint64_t entries = 0;
  /// kRefused: the line veldir ends with, and its exit code.
  std::string message;
  int exitCode = 0;
  /// --new's days, and (not refused) how many of the entries of the visible bases are new, and
  /// of how many: veldir's list holds the new ones alone.
  std::optional<int> newDays;
  std::int64_t newEntries = 0;
  std::int64_t ofEntries = 0;
};

/// What veldir would make of its command line.
struct CommandLineCheck {
  ListFileCheck listFile;
  /// Every argument after the list file, in order.
  std::vector<ArgumentCheck> arguments;
  /// Where --history or --new is given.
  std::optional<HistoryCheck> history;
};

/// What veldir's open of the list file would make of name, told from what is there now:
/// nothing is created or opened. The guard's verdicts are for the caller to add.
ListFileCheck checkListFile(FileSystem& files, const std::string& name);

/// How veldir takes an argument after the list file that start-up met: an option (isOption),
/// or a prefile judged by what is there now. No prefile is opened (one may be a pipe that only
/// veldir should read).
ArgumentCheck checkArgument(FileSystem& files, const std::string& argument, bool isOption);

}  // namespace veldir
