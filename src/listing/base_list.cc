#include "listing/base_list.h"

#include <limits>

#include "base/run_end.h"
#include "common/access.h"
#include "listing/call_sites.h"
#include "listing/directory_file.h"
#include "listing/listed_history.h"
#include "listing/listing_format.h"
#include "listing/run_observer.h"

namespace veldir {

bool BaseWalk::next() {
  interrupt_.check();
  if (number_ >= 0 && !uploads_.holds(number_ + 1)) {
    // The buffer has run out: only the size tells whether the last base has been read.
    std::int64_t records = 0;
    if (!succeeded(uploads_.recordCount(records), sites::kBaseCount)) return false;
    // Equality on purpose: if the file has shrunk below the walk's place, the walk goes on to the
    // read instead of ending as if complete.
    if (number_ + 1 == records) return false;
  }
  ++number_;
  const std::uint8_t* bytes = nullptr;  // decoded where it lies in the buffer
  if (!succeeded(uploads_.viewRecord(number_, bytes), sites::kBaseRead)) return false;
  base_ = decodeFileBaseRecord(FileBaseBytes(bytes, kFileBaseRecordSize));
  return true;
}

bool BaseWalk::succeeded(int result, CallSite site) {
  if (result == 0) return true;
  if (failures_ == Failures::kEndTheRun) failOperation(result, site);
  failure_ = result;
  return false;
}

bool isBaseVisible(const Run& run, const FileBaseRecord& base, AccessObserver* observer) {
  return evaluateAccess(run.referenceUser, 0, Text(base.accessCondition),
                        AccessContext{run.caller, run.platform.clock}, observer);
}

namespace {

/// The counting pass at the base the walk stands on: the entries it adds to the total, 0 for a
/// base hidden or passed over. A watched run evaluates each condition afresh, for its observer
/// to follow.
std::int32_t countBase(const Run& run, const BaseWalk& walk, PassedOverBases& passedOver,
                       AccessVerdicts& verdicts, ListContents* contents, KeptDirectoryFiles* kept,
                       ListedHistory* history) {
  const bool visible =
      run.observer
          ? isBaseVisible(run, walk.base(), run.observer->baseMet(walk.number(), walk.base()))
          : verdicts.holds(walk.base().accessCondition.view());
  if (!visible) return 0;
  auto directory = openListedDirectoryFile(
      run.names, run.status.dataPath.view(), walk.number(), walk.base(), sites::kCountingOpen,
      passedOver, RecordFile::FirstRead::kRecordAlone, kept, false, run.observer);
  if (!directory) return 0;
  const std::int16_t entries = readEntryCount(*directory, run.observer);
  const std::int32_t count =
      history ? history->entriesToList(walk.base(), *directory, entries) : entries;
  if (history && run.observer) run.observer->entriesToList(count);
  if (contents && count > 0) {
    contents->add(walk.number(), stripColourCodes(walk.base().name.view()).view(), count);
  }
  if (kept && kept->hasRoom()) {
    checkFileOperation(kept->keep(walk.number(), directory->releaseFile()),
                       sites::kCountingClose);
  } else {
    checkFileOperation(directory->close(), sites::kCountingClose);
  }
  return count;
}

}  // namespace

std::int32_t countListedFiles(const Run& run, RecordFile& uploads, PassedOverBases& passedOver,
                              AccessVerdicts& verdicts, ListContents* contents,
                              KeptDirectoryFiles* kept, ListedHistory* history) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  std::int64_t sum = 0;
  BaseWalk walk(uploads, run.platform.interrupt());
  while (walk.next()) {
    // A watched run goes on past a base that would end it, to tell the rest.
    goOnPast(run, RunFile::kDirectory,
             [&] { sum += countBase(run, walk, passedOver, verdicts, contents, kept, history); });
  }
  return static_cast<std::int32_t>(sum < kMost ? sum : kMost);
}

}  // namespace veldir
