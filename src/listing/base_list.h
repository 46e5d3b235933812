#pragma once

#include <cstdint>

#include "common/access.h"
#include "common/access_verdicts.h"
#include "files/record_file.h"
#include "listing/kept_directory_files.h"
#include "listing/list_contents.h"
#include "listing/passed_over.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

class ListedHistory;

/// The one walk over the bases of uploads.dat: the counting and the writing pass, and the
/// guard's quiet look at the directory files it names. Each walk reads uploads.dat afresh from
/// record 0 (what an earlier walk left in the buffer is dropped), so that a file cut short or
/// rewritten since is seen; record 0 is read before the first end test, so an empty uploads.dat
/// is a short read. The end test takes a next record that lies in the buffer as there, and asks
/// the file's size only where the buffer has run out: the walk ends where that size says the
/// last base was read. Every read and size query is checked, and the interrupt is looked at
/// before every base.
class BaseWalk {
 public:
  /// What a failed read or size query does: end the run with its runtime failure report (the
  /// scan's passes), or end only the walk, failure() then telling it (the guard, which reads
  /// uploads.dat quietly: a damaged one names no directory file).
  enum class Failures { kEndTheRun, kEndTheWalk };

  BaseWalk(RecordFile& uploads, const Interrupt& interrupt,
           Failures failures = Failures::kEndTheRun)
      : uploads_(uploads), interrupt_(interrupt), failures_(failures) {
    uploads_.dropBuffer();
  }

  /// Moves to the next base; false when the walk has ended.
  bool next();
  /// The failure code that ended a quiet walk; 0 while it goes on and once it has reached the
  /// last base.
  int failure() const { return failure_; }
  const FileBaseRecord& base() const { return base_; }
  /// The base's record number in uploads.dat, its base number.
  std::int64_t number() const { return number_; }

 private:
  /// True for result 0; else ends the run, or for a quiet walk notes the failure.
  bool succeeded(int result, CallSite site);

  RecordFile& uploads_;
  const Interrupt& interrupt_;
  Failures failures_;
  int failure_ = 0;
  FileBaseRecord base_;
  std::int64_t number_ = -1;
};

/// True when the run's reference user, as user number 0, may enter the base: the verdict of
/// its access condition, unchanged. An observer, when given, watches the evaluation.
bool isBaseVisible(const Run& run, const FileBaseRecord& base, AccessObserver* observer = nullptr);

/// The verdicts isBaseVisible gives, for a run that asks them of base after base.
inline AccessVerdicts referenceVerdicts(const Run& run) {
  return AccessVerdicts(run.referenceUser, 0, AccessContext{run.caller, run.platform.clock});
}

/// The entries of all visible bases, by the same count rule the writing pass uses. Counted in
/// 32 bits, so the total is the true number (held at the largest 32-bit value should a board
/// ever hold more). Visible bases whose directory file cannot be opened add nothing (and are
/// noted in passedOver); bases that are not visible are passed over without opening anything.
/// Where contents are given, each visible base that has entries is added to them, with its count.
/// verdicts: the run's reference user's (referenceVerdicts), kept for the writing pass. Where
/// kept is given, the directory files counted stay open in it for the writing pass while it has
/// room. Where history is given, a base counts the entries the list is to hold
/// (ListedHistory::entriesToList: with --new, only the new ones).
std::int32_t countListedFiles(const Run& run, RecordFile& uploads, PassedOverBases& passedOver,
                              AccessVerdicts& verdicts, ListContents* contents = nullptr,
                              KeptDirectoryFiles* kept = nullptr, ListedHistory* history = nullptr);

}  // namespace veldir
