#include "explain/board_check.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/run_end.h"
#include "driver/call_sites.h"
#include "driver/command_line.h"
#include "driver/end_report.h"
#include "driver/reference_user.h"
#include "driver/status_file.h"
#include "explain/shown_names.h"
#include "files/record_file.h"
#include "listing/base_list.h"
#include "listing/call_sites.h"
#include "listing/records.h"
#include "listing/scan.h"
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

/// veldir's exit code for a runtime failure: the code, as the process's exit status holds it.
int exitStatusOf(int failureCode) {
  return failureCode & 0xFF;
}

/// Runs look, which resolves a board name and may open it. Where the resolver ends the run on a
/// folder listing that failed for a reason of the system, returns that failure instead of
/// passing it on: veldir's run would end with it there.
template <typename Look>
std::optional<RuntimeFailure> listingFailureIn(Look&& look) {
  try {
    look();
  } catch (const RuntimeFailure& failure) {
    if (failure.site() != kFolderReadSite) throw;
    return failure;
  }
  return std::nullopt;
}

/// A file whose name veldir could not resolve, a folder on its way having failed to list for a
/// reason of the system; notes the stop it makes veldir's run end with.
BoardFileCheck stopOnListing(BoardNames& names, std::string file, const std::string& formed,
                             const RuntimeFailure& listing, BoardCheck& check) {
  BoardFileCheck described = describeBoardFile(names, std::move(file), formed, listing.code());
  described.verdict = FileVerdict::kListingFails;
  described.error = listing.code();
  check.stop(runtimeFailureText(listing.code(), listing.site()), exitStatusOf(listing.code()));
  return described;
}

BoardFileCheck checkStatusFile(BoardNames& names, StatusRecord& status, BoardCheck& check) {
  using Step = StatusFileFailure::Step;
  std::optional<StatusFileFailure> failure;
  if (const auto listing = listingFailureIn([&] { failure = loadStatusRecord(names, status); })) {
    return stopOnListing(names, "status.dat", "status.dat", *listing, check);
  }
  const int openError = failure && failure->step == Step::kOpen ? failure->code : kFileOk;
  BoardFileCheck file = describeBoardFile(names, "status.dat", "status.dat", openError);
  if (!failure) return file;
  switch (failure->step) {
    case Step::kOpen:
      check.stop(std::string(kStatusNotFound), 1);
      break;
    case Step::kRead:
      file.verdict = failure->code == kShortRead ? FileVerdict::kShort : FileVerdict::kReadFails;
      file.error = failure->code;
      file.recordSize = kStatusRecordSize;
      check.stop(runtimeFailureText(failure->code, driver_sites::kStatusRead),
                 exitStatusOf(failure->code));
      break;
    case Step::kClose:
      file.verdict = FileVerdict::kReadFails;
      file.error = failure->code;
      check.stop(runtimeFailureText(failure->code, driver_sites::kStatusClose),
                 exitStatusOf(failure->code));
      break;
  }
  return file;
}

/// Opens uploads.dat or verbose.dat as the scan does, and notes the report veldir ends with when
/// it does not open: the fatal one where the board is at fault, else the runtime failure at site.
std::unique_ptr<RecordFile> openScanFile(Run& run, const std::string& formed,
                                         const std::string& ownName, std::size_t recordSize,
                                         CallSite site, BoardCheck& check) {
  int error = 0;
  std::unique_ptr<RecordFile> opened;
  if (const auto listing = listingFailureIn([&] {
        opened = RecordFile::over(run.names.openRecordFile(formed, error), recordSize);
      })) {
    check.files.push_back(stopOnListing(run.names, ownName, formed, *listing, check));
    return nullptr;
  }
  check.files.push_back(describeBoardFile(run.names, ownName, formed, opened ? kFileOk : error));
  if (!opened && failsForTheSystem(error)) {
    check.stop(runtimeFailureText(error, site), exitStatusOf(error));
  } else if (!opened) {
    check.stop(fatalErrorText(openingFailureMessage(run, ownName)), kFatalExitCode);
  }
  return opened;
}

/// Where a directory file's header counts fewer entries than the file holds after it: that
/// veldir lists only as many as the header counts. Empty otherwise.
std::string headerCountHint(const BaseExplanation& base) {
  if (base.entriesHeld <= base.entries) return {};
  const auto entries = [](std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
  };
  std::string counts = "the header counts " + entries(base.storedCount);
  if (base.storedCount < 0) counts += " (read as 0)";
  return counts + " but the file holds " + entries(base.entriesHeld) + " after it: veldir lists " +
         (base.entries == 0 ? std::string("none of them")
                            : "only the first " + std::to_string(base.entries)) +
         ", as the header says";
}

/// A visible base's directory file, from what explainBase's open, count and close met.
BoardFileCheck checkDirectoryFile(Run& run, const BaseExplanation& base, BoardCheck& check) {
  const bool openFailed = base.directory == DirectoryState::kCannotOpen ||
                          (base.directory == DirectoryState::kFailed && base.openError != 0);
  BoardFileCheck file = describeBoardFile(run.names, "directory file", base.directoryName,
                                          openFailed ? base.openError : kFileOk);
  file.base = base.number;
  switch (base.directory) {
    case DirectoryState::kNotOpened:
      file.count = base.entries;
      break;
    case DirectoryState::kOpened:
      file.count = base.entries;
      file.hint = headerCountHint(base);
      break;
    case DirectoryState::kCannotOpen:
      file.passedOver = true;
      break;
    case DirectoryState::kFailed:
      if (base.failureSite == kFolderReadSite) {
        file.verdict = FileVerdict::kListingFails;
        file.error = base.failure;
      } else if (!openFailed) {
        file.verdict = base.failure == kShortRead ? FileVerdict::kShort : FileVerdict::kReadFails;
        file.error = base.failure;
        file.recordSize = kFileEntryRecordSize;
      }
      check.stop(runtimeFailureText(base.failure, base.failureSite), exitStatusOf(base.failure));
      break;
  }
  return file;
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

BoardFileCheck describeBoardFile(BoardNames& names, std::string file, const std::string& formed,
                                 int openError) {
  BoardFileCheck check;
  check.file = std::move(file);
  check.formed = formed;
  check.error = openError;
  if (const auto listing = listingFailureIn([&] { check.resolution = names.explain(formed); })) {
    check.verdict = FileVerdict::kListingFails;
    check.error = listing->code();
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

CheckedBoard checkBoard(Run& run, const std::vector<std::string>& options,
                        const std::optional<VeldirCommandLine>& commandLine) {
  CheckedBoard board;
  BoardCheck& check = board.check;
  StatusRecord status;
  check.files.push_back(checkStatusFile(run.names, status, check));
  if (check.veldir.stops) return board;
  run.status = status;
  formDataFileNames(run);
  if (commandLine) {
    // Start-up creates the list file next, once the guard allows it, then copies the prefiles.
    run.listFileName = commandLine->listFile;
    check.commandLine = checkCommandLine(run, *commandLine);
    if (check.commandLine->listFile.stops()) {
      check.stop(fatalErrorText(listFileFailureMessage(run.listFileName)), kFatalExitCode);
    }
  }
  buildReferenceUser(run);
  for (const std::string& option : options)
    applyOptionArgument(run, option);

  // user.lst is never opened: the list file is only told apart from it.
  BoardFileCheck userList = describeBoardFile(run.names, "user.lst", run.userListName, kFileOk);
  if (userList.verdict != FileVerdict::kListingFails) userList.verdict = FileVerdict::kNotOpened;
  check.files.push_back(std::move(userList));

  auto uploads = openScanFile(run, run.uploadsName, "uploads.dat", kFileBaseRecordSize,
                              sites::kUploadsOpen, check);
  if (uploads) {
    BoardFileCheck& uploadsFile = check.files.back();
    std::int64_t records = 0;
    if (uploads->recordCount(records) == kFileOk) {
      uploadsFile.count = records;
      if (records == 0) {
        uploadsFile.verdict = FileVerdict::kShort;
        uploadsFile.recordSize = kFileBaseRecordSize;
      }
    }
  }
  if (auto verbose = openScanFile(run, run.verboseName, "verbose.dat", kVerboseRecordSize,
                                  sites::kVerboseOpen, check)) {
    verbose->close();
  }
  if (!uploads) return board;

  // The counting pass: the first base that ends it ends veldir's run.
  board.walked = true;
  BaseWalk walk(*uploads, run.platform.interrupt());
  try {
    while (walk.next()) {
      BaseExplanation base = explainBase(run, walk);
      board.totals.add(base);
      if (base.visible) {
        check.files.push_back(checkDirectoryFile(run, base, check));
      } else {
        ++check.hiddenBases;
      }
      board.bases.push_back(std::move(base));
    }
  } catch (const RuntimeFailure& failure) {
    check.stop(runtimeFailureText(failure.code(), failure.site()), exitStatusOf(failure.code()));
  }
  if (!check.veldir.stops) check.veldir.entries = board.totals.entries;
  return board;
}

}  // namespace veldir
