#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/command_line_check.h"
#include "listing/run_observer.h"
#include "names/board_names.h"

namespace veldir {

/// What veldir's own open and first read made of one file of the board.
enum class FileVerdict {
  kOpens,            ///< it opens, and holds its first record
  kShort,            ///< it opens, but is shorter than its first record
  kNotOpened,        ///< veldir never opens it (user.lst: the list file is only told apart from it)
  kMissing,          ///< a component of the name is missing (missing names it)
  kNotFolder,        ///< a component that has to be a folder is something else (missing names it)
  kNotRegular,       ///< the name reaches something that is not a regular file
  kMayNotBeRead,     ///< the effective user may not read it
  kMayNotBeWritten,  ///< it may be read, not written: veldir opens its record files read-write
  kInUse,            ///< another program holds it open and lets no other program open it
  kOpenFails,        ///< the open failed for another reason (error holds the code)
  kListingFails,     ///< a folder on the way to it could not be listed for a reason of the system
                     ///< (error holds the code): veldir ends its run on that
  kReadFails,        ///< it opened, but reading or closing it failed (error holds the code)
};

/// One file the run opens (or, for user.lst, tells the list file apart from): the name as
/// formed, how it resolved, and what veldir's own open made of it.
struct BoardFileCheck {
  /// Which of the run's files it is (runFileWord names it).
  RunFile file = RunFile::kStatus;
  /// The base whose directory file it is (file kDirectory).
  std::int64_t base = -1;
  std::string formed;
  /// How each component resolved; none for a name holding byte 0, which reaches nothing.
  std::optional<NameResolution> resolution;
  /// The name as resolved, as the report shows it (shownResolvedName), where there is one.
  std::string resolvedName;
  FileVerdict verdict = FileVerdict::kOpens;
  /// kMissing, kNotFolder: the folder the component was looked for in, as resolved; empty for
  /// the current directory, and none where the missing component is a drive letter whose
  /// variable names a folder that is not there (or not a folder).
  std::optional<std::string> missingIn;
  /// The failure code of the open, or of the read (kOpenFails, kReadFails, and every verdict
  /// from a failed open).
  int error = 0;
  /// kNotRegular: the name reaches a folder.
  bool isFolder = false;
  /// kShort: the size of the first record.
  std::size_t recordSize = 0;
  /// The bases of uploads.dat, the entries veldir lists of a directory file; none elsewhere.
  std::optional<std::int64_t> count;
  /// For a directory file that does not open: whether veldir passes the base over (the
  /// failure describes the board) or ends its run on it.
  bool passedOver = false;
  /// What to do about it, where there is a remedy: how to point veldir at the drive where a
  /// drive letter or the folder for it is wrong, or VELDIR_READ_ONLY for a file that may not be
  /// written. Empty otherwise.
  std::string hint;
};

/// What veldir would do on the board: list its entries, or stop, with the message it ends with
/// and its exit code.
struct VeldirOutcome {
  bool stops = false;
  /// The entries it would list (stops false).
  std::int64_t entries = 0;
  /// The line veldir ends with (stops true), bytes as veldir writes them.
  std::string message;
  int exitCode = 0;
};

/// The board check: every file of the run, in the order veldir meets them, and its outcome.
struct BoardCheck {
  std::vector<BoardFileCheck> files;
  /// What veldir would make of its command line, where one was given: met after status.dat.
  std::optional<CommandLineCheck> commandLine;
  /// Bases hidden from the reference user: their directory files are not opened, nor listed
  /// in files.
  std::int64_t hiddenBases = 0;
  VeldirOutcome veldir;

  /// Notes where veldir stops; only the first stop counts, as veldir ends its run there.
  void stop(std::string message, int exitCode);
};

/// The word for a verdict and for a name rule, as both reports give them: "opens", "short",
/// "not opened", "missing", ...; "exact", "letter case", "8.3 form", "drive variable",
/// "machine drive", "drive folder", "trailing dots and blanks dropped".
std::string_view verdictWord(FileVerdict verdict);
std::string_view ruleWord(NameRule rule);

/// True when the component a name stops at is its drive letter, and the folder its
/// VELDIR_DRIVE_ variable names (or the machine's drive) is what is missing (or not a folder).
bool driveFolderMissing(const NameResolution& resolution);

/// Describes one file from what veldir's open of it gave: openError 0 when it opened (the
/// verdict is then kOpens, for the caller to refine), else the open's failure code, which is
/// explained from the name's resolution and the file system's access checks. Where resolving
/// the name for the report meets a folder that cannot be listed for a reason of the system, the
/// verdict is kListingFails, whatever openError says.
BoardFileCheck describeBoardFile(BoardNames& names, RunFile file, const std::string& formed,
                                 int openError);

}  // namespace veldir
