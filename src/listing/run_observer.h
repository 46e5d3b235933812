#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "common/access.h"
#include "files/record_file.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

/// The files a run opens, or (user.lst) only tells the list file apart from: the board's, the
/// list file it creates, and the history it keeps with --history.
enum class RunFile { kStatus, kUserList, kUploads, kVerbose, kDirectory, kListFile, kHistory };

/// The word for one of the run's files, as veldir-explain's reports name it: "status.dat",
/// "user.lst", "uploads.dat", "verbose.dat", "directory file", "list file", "history".
std::string_view runFileWord(RunFile file);

/// Watches a run's start-up and counting pass, for a tool that explains what the run does
/// (veldir-explain). A watched run writes nothing: the list file is not created, no prefile is
/// copied, the history is read but neither waited for nor made anew, and the run stops after
/// the counting pass. Where a step would end the run, the
/// observer is told what would have ended it (stepWouldEnd) and the run goes on past it where it
/// can, so that the rest is told too. A run with no observer (Run::observer null) asks nothing
/// of it.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  /// A record file's open: which file, its name as formed, and the open's failure code (0 when
  /// it opened; file is then the file opened, which the observer may ask its size).
  virtual void fileOpened(RunFile which, const std::string& formed, int error,
                          RecordFile* file) = 0;
  /// The counting pass is at base number: returns what watches its access condition's
  /// evaluation (null for none); the verdict comes to that watcher.
  virtual AccessObserver* baseMet(std::int64_t number, const FileBaseRecord& base) = 0;
  /// The entry count of the directory file just opened: the entries listed, the header's count
  /// as stored, and the entries the file holds after its header.
  virtual void entriesCounted(std::int16_t listed, std::int16_t stored, std::int64_t held) = 0;
  /// The step on which of the run's files would have ended the run, and with what: the
  /// last file of that kind opened (or being opened, where its name could not be resolved).
  virtual void stepWouldEnd(RunFile which, const RunEnd& end) = 0;

  /// Start-up judged the list file: whether the guard refuses it as one of the run's inputs,
  /// and whether it refuses it as a file that could never be put in place. Returns whether the
  /// list file's creation would succeed, as the observer judges it without creating anything;
  /// a list file the guard refuses is not made whatever it returns.
  virtual bool listFileJudged(bool replacesInput, bool neverPutInPlace) = 0;
  /// Start-up met an argument after the list file: a prefile it would copy, or an option it
  /// applied.
  virtual void argumentMet(const std::string& argument, bool isOption) = 0;

  /// Start-up read the history given with --history: none was there (started: tonight's run
  /// would start one), or every line of it was read and found sound, entries of them. A watched
  /// run takes no turn on the history and makes no new one beside it.
  virtual void historyRead(bool started, std::uint64_t entries) = 0;
  /// The counting pass, given the history, settled what the list would hold of the base whose
  /// entries were counted last (entriesCounted): count entries (with --new, the new ones).
  virtual void entriesToList(std::int32_t count) = 0;
};

/// Runs step, one step of the run on the file which. With no observer that is all: whatever
/// ends the run goes up to the program's entry. With one, a step that would end the run is told
/// to the observer instead and the run goes on after it; an interrupt still ends the run. True
/// when the step went through.
template <typename Step>
bool goOnPast(const Run& run, RunFile which, Step&& step) {
  if (run.observer == nullptr) {
    step();
    return true;
  }
  try {
    step();
    return true;
  } catch (const RunEnd& end) {
    if (end.kind() == RunEnd::Kind::kInterrupted) throw;
    run.observer->stepWouldEnd(which, end);
    return false;
  }
}

}  // namespace veldir
