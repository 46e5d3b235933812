#include "explain/board_observer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/run_end.h"
#include "driver/command_line.h"
#include "driver/end_report.h"
#include "driver/history_options.h"
#include "driver/reference_user.h"
#include "driver/run_history.h"
#include "driver/status_file.h"
#include "explain/command_line_check.h"
#include "files/record_file.h"
#include "history/history_format.h"
#include "listing/directory_file.h"
#include "listing/list_forms.h"
#include "listing/records.h"
#include "listing/run_observer.h"
#include "listing/scan.h"
#include "platform/file_result.h"

namespace veldir {

namespace {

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
constexpr std::size_t kRunFileKinds = static_cast<std::size_t>(RunFile::kHistory) + 1;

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
    if (which == RunFile::kHistory) {
      history_->verdict = HistoryCheck::Verdict::kRefused;
      history_->message = reportLineOf(end).value_or(std::string(end.message()));
      history_->exitCode = exitStatusOf(end);
      return;
    }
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

  void historyRead(bool started, std::uint64_t entries) override {
    history_->verdict = started ? HistoryCheck::Verdict::kStarted : HistoryCheck::Verdict::kRead;
    history_->version = kHistoryFormatVersion;
    history_->entries = entries;
  }

  void entriesToList(std::int32_t count) override { toList_ += count; }

  /// What the command line asks of the history: refused as veldir refuses it, before status.dat
  /// is read, or the history to look at.
  void historyChosen(const HistoryChoice& choice) {
    if (!choice.refusal.empty()) {
      HistoryCheck& history = history_.emplace();
      history.verdict = HistoryCheck::Verdict::kRefused;
      history.message = choice.refusal;
      history.exitCode = kHistoryRefusedExitCode;
      board_.check.stop(choice.refusal, kHistoryRefusedExitCode);
      return;
    }
    if (!choice.historyFile) return;
    HistoryCheck& history = history_.emplace();
    history.name = *choice.historyFile;
    history.newDays = choice.newDays;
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
    if (history_) {
      if (history_->verdict != HistoryCheck::Verdict::kRefused && history_->newDays) {
        // The list holds the new entries alone.
        history_->newEntries = toList_;
        history_->ofEntries = board_.totals.entries;
        if (!board_.check.veldir.stops) board_.check.veldir.entries = toList_;
      }
      if (!board_.check.commandLine) board_.check.commandLine.emplace();
      board_.check.commandLine->history = std::move(history_);
    }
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
  /// The history options, where given, and the entries the counting pass found to list with
  /// the history.
  std::optional<HistoryCheck> history_;
  std::int64_t toList_ = 0;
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

/// veldir's whole command line: the list file first, then every later argument.
std::vector<std::string> veldirArguments(const VeldirCommandLine& commandLine) {
  std::vector<std::string> arguments{commandLine.listFile};
  arguments.insert(arguments.end(), commandLine.later.begin(), commandLine.later.end());
  return arguments;
}

/// Start-up after the status record, as veldir's own: its whole command line where one is
/// given, and then the history it asks for (read and checked, neither locked nor made); else
/// the options alone, on the data file names formed and the reference user built.
void startUp(Run& run, const std::vector<std::string>& options,
             const std::optional<VeldirCommandLine>& commandLine, const HistoryChoice& history,
             HistoryStart& started) {
  if (commandLine) {
    const std::vector<std::string> arguments = veldirArguments(*commandLine);
    static_cast<void>(parseCommandLine(run, arguments, ListForm::kText, std::nullopt));
    goOnPast(run, RunFile::kHistory, [&] { started = startHistory(run, history, arguments); });
    return;
  }
  formDataFileNames(run);
  buildReferenceUser(run);
  for (const std::string& option : options)
    applyOptionArgument(run, option);
}

}  // namespace

CheckedBoard checkBoard(Run& run, const std::vector<std::string>& options,
                        const std::optional<VeldirCommandLine>& commandLine) {
  BoardObserver observer(run);
  {
    const Watching watching(run, observer);
    // veldir refuses the history options before it reads status.dat.
    const HistoryChoice history =
        commandLine ? chooseHistory(veldirArguments(*commandLine)) : HistoryChoice{};
    observer.historyChosen(history);
    // The lines veldir would add to standard error: the report says more of each file.
    std::vector<std::string> notes;
    HistoryStart started;
    if (goOnPast(run, RunFile::kStatus, [&] { readStatusRecord(run, notes); })) {
      startUp(run, options, commandLine, history, started);
      observer.userListFormed();
      countFileBases(run, started.history.get());
    }
  }
  return observer.finish();
}

}  // namespace veldir
