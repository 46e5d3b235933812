#include "listing/base_list.h"

#include <limits>

#include "base/run_end.h"
#include "common/access.h"
#include "listing/call_sites.h"
#include "listing/directory_file.h"
#include "listing/listed_history.h"
#include "listing/listing_format.h"

namespace veldir {

bool BaseWalk::next() {
  interrupt_.check();
  if (number_ >= 0 && !uploads_.holds(number_ + 1)) {
    // The buffer has run out: only the size tells whether the last base has been read.
    std::int64_t records = 0;
    if (!succeeded(uploads_.recordCount(records), sites::kBaseCount)) return false;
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

std::int32_t countListedFiles(const Run& run, RecordFile& uploads, PassedOverBases& passedOver,
                              AccessVerdicts& verdicts, ListContents* contents,
                              KeptDirectoryFiles* kept, ListedHistory* history) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  std::int64_t sum = 0;
  BaseWalk walk(uploads, run.platform.interrupt());
  while (walk.next()) {
    if (!verdicts.holds(walk.base().accessCondition.view())) continue;
    auto directory = openListedDirectoryFile(run.names, run.status.dataPath.view(), walk.number(),
                                             walk.base(), sites::kCountingOpen, passedOver,
                                             RecordFile::FirstRead::kRecordAlone, kept);
    if (!directory) continue;
    const std::int16_t entries = readEntryCount(*directory);
    const std::int32_t count =
        history ? history->entriesToList(walk.base(), *directory, entries) : entries;
    sum += count;
    if (contents && count > 0) {
      contents->add(walk.number(), stripColourCodes(walk.base().name.view()).view(), count);
    }
    if (kept && kept->hasRoom()) {
      checkFileOperation(kept->keep(walk.number(), directory->releaseFile()),
                         sites::kCountingClose);
    } else {
      checkFileOperation(directory->close(), sites::kCountingClose);
    }
  }
  return static_cast<std::int32_t>(sum < kMost ? sum : kMost);
}

}  // namespace veldir
