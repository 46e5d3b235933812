#include "explain/board_check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/run_end.h"
#include "driver/command_line.h"
#include "driver/end_report.h"
#include "driver/reference_user.h"
#include "driver/status_file.h"
#include "explain/shown_names.h"
#include "files/record_file.h"
#include "listing/directory_file.h"
#include "listing/list_forms.h"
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

/// A visible base's directory file, from what the counting pass told of its open, count and
/// close.
BoardFileCheck checkDirectoryFile(Run& run, const BaseExplanation& base) {
  const bool openFailed = base.directory == DirectoryState::kCannotOpen ||
                          (base.directory == DirectoryState::kFailed && base.openError != 0);
  BoardFileCheck file = describeBoardFile(run.names, RunFile::kDirectory, base.directoryName,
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
      if (base.unresolved) {
        file.verdict = FileVerdict::kListingFails;
        file.error = base.failure;
      } else if (!openFailed) {
        file.verdict = base.failure == kShortRead ? FileVerdict::kShort : FileVerdict::kReadFails;
        file.error = base.failure;
        file.recordSize = kFileEntryRecordSize;
      }
      break;
  }
  return file;
}

/// How many kinds of file RunFile names.
constexpr std::size_t kRunFileKinds = static_cast<std::size_t>(RunFile::kListFile) + 1;

/// veldir-explain's observer of veldir's run: keeps what the run tells as the board check and
/// the bases' explanations.
class BoardObserver : public RunObserver {
 public:
  explicit BoardObserver(Run& run) : run_(run) {}

  void fileOpened(RunFile which, const std::string& formed, int error, RecordFile* file) override {
    if (which == RunFile::kDirectory) {
      directoryOpened(error, file != nullptr);
      return;
    }
    BoardFileCheck described = describeBoardFile(run_.names, which, formed, file ? kFileOk : error);
    std::int64_t records = 0;
    if (which == RunFile::kUploads && file && file->recordCount(records) == kFileOk) {
      described.count = records;
      if (records == 0) {
        described.verdict = FileVerdict::kShort;
        described.recordSize = kFileBaseRecordSize;
      }
    }
    if (which == RunFile::kUploads) board_.walked = file != nullptr;
    lineOf_[index(which)] = board_.check.files.size();
    openedOf_[index(which)] = file != nullptr;
    board_.check.files.push_back(std::move(described));
  }

  AccessObserver* baseMet(std::int64_t number, const FileBaseRecord& base) override {
    closeBase();
    base_.emplace();
    directoryOpened_ = false;
    base_->number = number;
    base_->base = base;
    base_->directoryName = directoryFileName(run_.status.dataPath.view(), base);
    return &base_->trace;
  }

  void entriesCounted(std::int16_t listed, std::int16_t stored, std::int64_t held) override {
    base_->directory = DirectoryState::kOpened;
    base_->entries = listed;
    base_->storedCount = stored;
    base_->entriesHeld = held;
  }

  void stepWouldEnd(RunFile which, const RunEnd& end) override {
    // The line veldir ends with: its report line, or what the step said before it ended.
    board_.check.stop(reportLineOf(end).value_or(std::string(end.message())), exitStatusOf(end));
    if (which == RunFile::kDirectory) {
      baseEnded(end);
      return;
    }
    if (which == RunFile::kListFile && !board_.check.commandLine) {
      // The guard itself ended the run, before it could judge: the list file as it stands.
      board_.check.commandLine.emplace().listFile =
          checkListFile(run_.platform.files, run_.listFileName);
    }
    if (which == RunFile::kListFile || which == RunFile::kUserList) return;
    const std::optional<std::size_t> line = lineOf_[index(which)];
    if (!line) {
      // The open itself ended the run: a folder on the way to the file could not be listed.
      BoardFileCheck described =
          describeBoardFile(run_.names, which, formedName(which), end.code());
      described.verdict = FileVerdict::kListingFails;
      described.error = end.code();
      board_.check.files.push_back(std::move(described));
      return;
    }
    // status.dat's read or close after its open; a failure in the walk of uploads.dat is told
    // as the stop alone, and an open that failed has been described.
    if (which == RunFile::kStatus && openedOf_[index(which)]) {
      BoardFileCheck& status = board_.check.files[*line];
      status.verdict = end.code() == kShortRead ? FileVerdict::kShort : FileVerdict::kReadFails;
      status.error = end.code();
      status.recordSize = kStatusRecordSize;
    }
  }

  bool listFileJudged(bool replacesInput, bool neverPutInPlace) override {
    CommandLineCheck& line = board_.check.commandLine.emplace();
    line.listFile = checkListFile(run_.platform.files, run_.listFileName);
    line.listFile.guardRefuses = replacesInput;
    line.listFile.neverPutInPlace = neverPutInPlace;
    return !line.listFile.stops();
  }

  void argumentMet(const std::string& argument, bool isOption) override {
    if (!board_.check.commandLine) board_.check.commandLine.emplace();
    board_.check.commandLine->arguments.push_back(
        checkArgument(run_.platform.files, argument, isOption));
  }

  /// user.lst, which the run forms but never opens: the list file is only told apart from it.
  void userListFormed() {
    BoardFileCheck userList =
        describeBoardFile(run_.names, RunFile::kUserList, run_.userListName, kFileOk);
    if (userList.verdict != FileVerdict::kListingFails) userList.verdict = FileVerdict::kNotOpened;
    board_.check.files.push_back(std::move(userList));
  }

  /// The check, once the run is over.
  CheckedBoard finish() {
    closeBase();
    if (!board_.check.veldir.stops) board_.check.veldir.entries = board_.totals.entries;
    return std::move(board_);
  }

 private:
  static constexpr std::size_t index(RunFile which) { return static_cast<std::size_t>(which); }

  /// The name the run formed for one of the board's files.
  std::string formedName(RunFile which) const {
    switch (which) {
      case RunFile::kUploads:
        return run_.uploadsName;
      case RunFile::kVerbose:
        return run_.verboseName;
      case RunFile::kUserList:
        return run_.userListName;
      default:
        return "status.dat";
    }
  }

  void directoryOpened(int error, bool opened) {
    directoryOpened_ = true;
    if (opened) return;
    base_->directory = DirectoryState::kCannotOpen;
    base_->openError = error;
  }

  /// The step on the base's directory file would have ended the run.
  void baseEnded(const RunEnd& end) {
    BaseExplanation& base = *base_;
    base.directory = DirectoryState::kFailed;
    base.failure = end.code();
    base.entries = 0;
    base.storedCount = 0;
    base.entriesHeld = 0;
    if (!directoryOpened_) {
      base.unresolved = true;
      base.openError = end.code();
    }
  }

  /// The base met last is done with: its verdict is in its trace.
  void closeBase() {
    if (!base_) return;
    BaseExplanation& base = *base_;
    base.visible = base.trace.holds();
    board_.totals.add(base);
    if (base.visible) {
      board_.check.files.push_back(checkDirectoryFile(run_, base));
    } else {
      ++board_.check.hiddenBases;
    }
    board_.bases.push_back(std::move(base));
    base_.reset();
  }

  Run& run_;
  CheckedBoard board_;
  /// Where each of the run's files (but the directory files) has its line in the check, and
  /// whether its open succeeded.
  std::array<std::optional<std::size_t>, kRunFileKinds> lineOf_{};
  std::array<bool, kRunFileKinds> openedOf_{};
  /// The base the counting pass is at, and whether its directory file's open has been told.
  std::optional<BaseExplanation> base_;
  bool directoryOpened_ = false;
};

/// Watches run while it lives; the run is unwatched again after it.
class Watching {
 public:
  Watching(Run& run, RunObserver& observer) : run_(run) { run_.observer = &observer; }
  ~Watching() { run_.observer = nullptr; }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

 private:
  Run& run_;
};

/// Start-up after the status record, as veldir's own: its whole command line where one is
/// given; else the options alone, on the data file names formed and the reference user built.
void startUp(Run& run, const std::vector<std::string>& options,
             const std::optional<VeldirCommandLine>& commandLine) {
  if (commandLine) {
    std::vector<std::string> arguments{commandLine->listFile};
    arguments.insert(arguments.end(), commandLine->later.begin(), commandLine->later.end());
    static_cast<void>(parseCommandLine(run, arguments, ListForm::kText, std::nullopt));
    return;
  }
  formDataFileNames(run);
  buildReferenceUser(run);
  for (const std::string& option : options)
    applyOptionArgument(run, option);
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

std::string_view runFileWord(RunFile file) {
  switch (file) {
    case RunFile::kStatus:
      return "status.dat";
    case RunFile::kUserList:
      return "user.lst";
    case RunFile::kUploads:
      return "uploads.dat";
    case RunFile::kVerbose:
      return "verbose.dat";
    case RunFile::kDirectory:
      return "directory file";
    case RunFile::kListFile:
      break;
  }
  return "list file";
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
    if (failure.site() != kFolderListingSite) throw;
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

CheckedBoard checkBoard(Run& run, const std::vector<std::string>& options,
                        const std::optional<VeldirCommandLine>& commandLine) {
  BoardObserver observer(run);
  {
    const Watching watching(run, observer);
    // The lines veldir would add to standard error: the report says more of each file.
    std::vector<std::string> notes;
    if (goOnPast(run, RunFile::kStatus, [&] { readStatusRecord(run, notes); })) {
      startUp(run, options, commandLine);
      observer.userListFormed();
      countFileBases(run);
    }
  }
  return observer.finish();
}

}  // namespace veldir
