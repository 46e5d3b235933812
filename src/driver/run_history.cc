#include "driver/run_history.h"

#include <cerrno>
#include <utility>

#include "common/held_argument.h"
#include "driver/call_sites.h"
#include "driver/command_line.h"
#include "driver/list_file_guard.h"
#include "history/call_sites.h"
#include "history/history_reader.h"
#include "listing/run_observer.h"
#include "platform/open_failure.h"

namespace veldir {

namespace {

/// The history as the reports name it: History file "NAME" (its first 255 characters).
std::string shownNameOf(const std::string& file) {
  return "History file \"" + std::string(heldArgument(file).view()) + "\"";
}

[[noreturn]] void refuse(const std::string& shownName, const char* what) {
  fatalError(historyDamageMessage(shownName, HistoryDamage{0, what}));
}

/// Ends the run for an open of the history (or of the new one beside it, at site) that failed
/// with error: a failure of the system with its runtime failure, any other with the fatal report.
[[noreturn]] void openFailed(const std::string& shownName, int error, CallSite site,
                             const char* what) {
  if (failsForTheSystem(error)) failOperation(error, site);
  refuse(shownName, what);
}

/// The new history of a watched run, which makes none: the counting pass reads the old history
/// alone, so nothing is ever written to it, and a write that came would fail.
class UnmadeHistory final : public NewHistoryFile {
 public:
  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -1; }
  std::int64_t read(void*, std::size_t) override { return -1; }
  int write(const void*, std::size_t) override { return EROFS; }
  std::int64_t size() override { return 0; }
  int close() override { return EROFS; }
  int sync() override { return EROFS; }
  void discard() override {}
};

}  // namespace

HistoryStart startHistory(const Run& run, const HistoryChoice& choice,
                          const std::vector<std::string>& arguments) {
  HistoryStart start;
  if (!choice.historyFile) return start;
  const std::string& file = *choice.historyFile;
  const std::string shownName = shownNameOf(file);
  if (historyWouldReplaceInput(run, file, prefileNames(arguments))) {
    refuse(shownName, "it is the list file or a file the run reads");
  }
  FileSystem& files = run.platform.files;
  int error = 0;
  // A watched run waits for no other run's turn, and takes none.
  if (!run.observer) {
    start.turn = files.takeHistoryTurn(file, error);
    if (!start.turn) {
      run.platform.interrupt().check();
      failOperation(error, driver_sites::kHistoryTurn);
    }
  }
  OpenedHistory old = files.openHistoryFile(file);
  switch (old.result) {
    case HistoryOpen::kOpened:
    case HistoryOpen::kMissing:
      break;
    case HistoryOpen::kFolder:
      refuse(shownName, "a folder, not a regular file");
    case HistoryOpen::kNotRegular:
      refuse(shownName, "not a regular file (a FIFO, a device or a socket)");
    case HistoryOpen::kFailed:
      openFailed(shownName, old.error, driver_sites::kHistoryOpen,
                 openFailureOf(old.error) == OpenFailure::kNotAllowed ? "may not be read"
                                                                      : "cannot be opened");
  }
  HistoryIndex index;
  if (old.file) {
    HistoryDamage damage;
    int failure = 0;
    const HistoryReader::Step step = index.build(*old.file, damage, failure);
    if (step == HistoryReader::Step::kDamaged) fatalError(historyDamageMessage(shownName, damage));
    if (step == HistoryReader::Step::kFailed) failOperation(failure, history_sites::kHistoryRead);
  }
  if (run.observer) run.observer->historyRead(!old.file, index.entries());
  std::unique_ptr<NewHistoryFile> next =
      run.observer ? std::make_unique<UnmadeHistory>() : files.createHistoryFile(file, error);
  if (!next) {
    openFailed(shownName, error, driver_sites::kHistoryCreate,
               "the new history cannot be made beside it");
  }
  const CalendarDate date = run.platform.clock.currentDate();
  start.history = std::make_unique<ListedHistory>(
      std::move(old.file), std::move(index), std::move(next), shownName,
      historyDateOf(date.year, date.month, date.day), choice.newDays);
  return start;
}

std::vector<std::string> newFilesLines(const HistoryChoice& choice, const ListedHistory& history) {
  std::vector<std::string> lines;
  if (!choice.newDays) return lines;
  if (history.startedTonight()) {
    lines.push_back("veldir: " + shownNameOf(*choice.historyFile) +
                    " did not exist: it starts tonight, and every file is new");
  }
  const std::uint64_t count = history.newListed();
  lines.push_back("veldir: the list holds " + std::to_string(count) +
                  (count == 1 ? " new file" : " new files") + " (first listed " +
                  (*choice.newDays == 0 ? std::string("today")
                                        : "at most " + std::to_string(*choice.newDays) +
                                              (*choice.newDays == 1 ? " day ago" : " days ago")) +
                  ")");
  return lines;
}

}  // namespace veldir
