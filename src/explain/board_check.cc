#include "explain/board_check.h"

#include <algorithm>
#include <utility>

#include "base/run_end.h"
#include "explain/shown_names.h"
#include "names/board_name_rules.h"
#include "names/board_name_text.h"
#include "names/drive_folders.h"
#include "platform/file_result.h"
#include "platform/open_failure.h"

namespace veldir {

namespace {

/// True for the rules by which a drive letter stands for a folder of its own: a variable's, or
/// the machine's drive.
bool isDriveRoot(NameRule rule) {
  return rule == NameRule::kDriveVariable || rule == NameRule::kMachineDrive;
}

/// The remedy for a record file that may be read but not written.
constexpr std::string_view kReadOnlyHint =
    "set VELDIR_READ_ONLY=1 for veldir to need read permission only (a board on a read-only "
    "mount, or a user who may only read it)";

/// How to point veldir at the drive, where the first component missing is a drive letter.
std::string driveHint(const NameResolution& resolution) {
  const std::optional<char> letter = driveLetterOf(resolution.missing);
  if (!letter || resolution.missing.size() != 2) return {};
  const std::string variable = driveVariableName(*letter);
  const std::string drive = std::string(1, *letter) + ":";
  if (resolution.components.empty()) {
    return "set " + variable + " to the folder that stands for drive " + drive +
           ", or make a link \"" + resolution.missing + "\" to it beside status.dat";
  }
  if (driveFolderMissing(resolution) &&
      resolution.components.front().rule == NameRule::kMachineDrive) {
    return "there is no drive " + drive + " on this machine; set " + variable +
           " to the folder that stands for it";
  }
  if (driveFolderMissing(resolution)) {
    return variable + " names \"" + resolution.components.front().entry + "\", which is " +
           (resolution.miss == NameMiss::kNotFolder ? "not a folder" : "not there") +
           ": set it to the folder that stands for drive " + drive;
  }
  return {};
}

/// A folder's name (in the file system's form) cut where its last component starts: the folder
/// that holds it (none for a root or a bare name) and that component.
struct FolderPlace {
  std::optional<std::string> parent;
  std::string leaf;
};

FolderPlace placeOfFolder(std::string path) {
  while (path.size() > 1 && isBoardSeparator(path.back()))
    path.pop_back();
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return {std::nullopt, path};
  if (separator + 1 == path.size()) return {std::nullopt, ""};
  return {path.substr(0, separator == 0 ? 1 : separator), path.substr(separator + 1)};
}

/// True when the folder's listing holds an entry equal to name but for ASCII letter case.
bool folderHolds(FileSystem& files, const std::string& folder, std::string_view name) {
  const std::optional<std::vector<std::string>> entries = files.listDirectory(folder);
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(), [name](const std::string& entry) {
    return equalIgnoringAsciiCase(entry, name);
  });
}

/// Where a folder named for a drive is missing a folder of the name: when the drive's variable
/// names the board's own folder (or one below the drive's root) instead of the drive's root,
/// says so and names the right folder where it can; on the machine's own drive, that the
/// variable may name the folder that stands for the board's drive. Empty otherwise.
std::string driveRootHint(FileSystem& files, const std::string& formed,
                          const NameResolution& resolution) {
  if (resolution.miss != NameMiss::kMissing || resolution.components.empty() ||
      !isDriveRoot(resolution.components.front().rule) || driveFolderMissing(resolution)) {
    return {};
  }
  // Only a folder on the way: a file missing from the right folder says nothing of the drive.
  const std::vector<std::string> parts = splitBoardComponents(systemFormOf(formed));
  const std::size_t at = resolution.components.size();
  if (at + 1 >= parts.size()) return {};
  const ComponentResolution& drive = resolution.components.front();
  const std::optional<char> letter = driveLetterOf(drive.formed);
  if (!letter) return {};
  const std::string variable = driveVariableName(*letter);
  const std::string driveName = std::string(1, *letter) + ":";
  if (drive.rule == NameRule::kMachineDrive) {
    return variable + " is not set, so " + driveName + " is this machine's drive; where the " +
           "board's drive " + driveName + " is a folder here, set " + variable + " to it";
  }
  if (at != 1) return {};  // the drive's folder holds the first folder: it is the root
  const std::string& folder = drive.entry;
  const std::string& missing = resolution.missing;
  std::string why;
  const FolderPlace place = placeOfFolder(folder);
  const std::optional<std::string>& parent = place.parent;
  if (equalIgnoringAsciiCase(place.leaf, missing)) {
    why = "is \"" + missing + "\" itself";
  } else if (folderHolds(files, folder, "status.dat")) {
    why = "holds status.dat";
  } else if (folderHolds(files, folder, parts[at + 1])) {
    why = "holds \"" + parts[at + 1] + "\"";
  } else {
    return {};
  }
  std::string hint = variable + " names \"" + folder + "\", which " + why +
                     ": a folder of the board, not the root of drive " + driveName + "; set " +
                     variable + " to ";
  if (parent && folderHolds(files, *parent, missing)) return hint + "\"" + *parent + "\"";
  return hint + "the folder that holds \"" + missing + "\"";
}

}  // namespace

void BoardCheck::stop(std::string message, int exitCode) {
  if (veldir.stops) return;
  veldir.stops = true;
  veldir.message = std::move(message);
  veldir.exitCode = exitCode;
}

std::string_view verdictWord(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::kOpens:
      return "opens";
    case FileVerdict::kShort:
      return "short";
    case FileVerdict::kNotOpened:
      return "not opened";
    case FileVerdict::kMissing:
      return "missing";
    case FileVerdict::kNotFolder:
      return "not a folder";
    case FileVerdict::kNotRegular:
      return "not a regular file";
    case FileVerdict::kMayNotBeRead:
      return "may not be read";
    case FileVerdict::kMayNotBeWritten:
      return "may not be written";
    case FileVerdict::kInUse:
      return "in use";
    case FileVerdict::kOpenFails:
      return "open fails";
    case FileVerdict::kListingFails:
      return "listing fails";
    case FileVerdict::kReadFails:
      break;
  }
  return "read fails";
}

std::string_view ruleWord(NameRule rule) {
  switch (rule) {
    case NameRule::kExact:
      return "exact";
    case NameRule::kLetterCase:
      return "letter case";
    case NameRule::kShortForm:
      return "8.3 form";
    case NameRule::kDriveVariable:
      return "drive variable";
    case NameRule::kMachineDrive:
      return "machine drive";
    case NameRule::kTrailingDots:
      return "trailing dots and blanks dropped";
    case NameRule::kDriveFolder:
      break;
  }
  return "drive folder";
}

bool driveFolderMissing(const NameResolution& resolution) {
  return resolution.miss != NameMiss::kNone && resolution.components.size() == 1 &&
         isDriveRoot(resolution.components.front().rule) &&
         resolution.components.front().formed == resolution.missing;
}

BoardFileCheck describeBoardFile(BoardNames& names, RunFile file, const std::string& formed,
                                 int openError) {
  BoardFileCheck check;
  check.file = file;
  check.formed = formed;
  check.error = openError;
  try {
    check.resolution = names.explain(formed);
  } catch (const RuntimeFailure& failure) {
    // Resolving the name for the report met a folder that could not be listed, as the run's
    // own open of it would have.
    if (failure.site() != kFolderReadSite) throw;
    check.verdict = FileVerdict::kListingFails;
    check.error = failure.code();
    return check;
  }
  if (check.resolution) check.resolvedName = shownResolvedName(formed, *check.resolution);
  if (openError == kFileOk) return check;
  if (!check.resolution) {
    check.verdict = FileVerdict::kMissing;
    return check;
  }
  const NameResolution& resolution = *check.resolution;
  FileSystem& files = names.files();
  switch (openFailureOf(openError)) {
    case OpenFailure::kMissing:
    case OpenFailure::kNotFolder:
      if (resolution.miss != NameMiss::kNone) {
        check.verdict =
            resolution.miss == NameMiss::kMissing ? FileVerdict::kMissing : FileVerdict::kNotFolder;
        if (!driveFolderMissing(resolution))
          check.missingIn = shownResolvedFolder(formed, resolution);
        check.hint = driveHint(resolution);
        if (check.hint.empty()) check.hint = driveRootHint(files, formed, resolution);
      } else if (const std::optional<FileStatus> status = files.status(resolution.path)) {
        // The open looks at the name first, and fails as for a missing file when it reaches
        // anything but a regular file.
        check.verdict = FileVerdict::kNotRegular;
        check.isFolder = status->isFolder;
      } else {
        check.verdict = FileVerdict::kMissing;  // a link that leads nowhere
      }
      break;
    case OpenFailure::kNotAllowed:
    case OpenFailure::kReadOnlyMedium:
    case OpenFailure::kInUse:
      if (files.checkAccess(resolution.path, AccessWanted::kRead) != kFileOk) {
        check.verdict = FileVerdict::kMayNotBeRead;
      } else if (files.recordFileRights() == RecordFileRights::kReadAndWrite &&
                 files.checkAccess(resolution.path, AccessWanted::kWrite) != kFileOk) {
        check.verdict = FileVerdict::kMayNotBeWritten;
        check.hint = std::string(kReadOnlyHint);
      } else {
        check.verdict = FileVerdict::kOpenFails;  // allowed now: it changed since the open
      }
      break;
    case OpenFailure::kHeldOpen:
      // The access checks cannot see it: they ask the file's rights, not who has it open.
      check.verdict = FileVerdict::kInUse;
      break;
    default:
      check.verdict = FileVerdict::kOpenFails;
      break;
  }
  return check;
}

}  // namespace veldir
