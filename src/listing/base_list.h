#pragma once

#include <array>
#include <cstdint>

#include "common/access.h"
#include "files/record_file.h"
#include "listing/list_contents.h"
#include "listing/passed_over.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

/// The walk over the bases of uploads.dat, shared by the counting and the listing pass. Record 0
/// is read before the first end test, so an empty uploads.dat ends the run (a short read); the
/// record count is asked from the file's size at every end test. Every read and size query is
/// checked, and the interrupt is looked at before every base.
class BaseWalk {
 public:
  BaseWalk(RecordFile& uploads, const Interrupt& interrupt)
      : uploads_(uploads), interrupt_(interrupt) {}

  /// Moves to the next base; false when the walk has ended.
  bool next();
  const FileBaseRecord& base() const { return base_; }
  /// The base's record number in uploads.dat, its base number.
  std::int64_t number() const { return number_; }

 private:
  RecordFile& uploads_;
  const Interrupt& interrupt_;
  std::array<std::uint8_t, kFileBaseRecordSize> bytes_{};
  FileBaseRecord base_;
  std::int64_t number_ = -1;
};

/// True when the run's reference user, as user number 0, may enter the base: the verdict of
/// its access condition, unchanged. An observer, when given, watches the evaluation.
bool isBaseVisible(const Run& run, const FileBaseRecord& base, AccessObserver* observer = nullptr);

/// The entries of all visible bases, by the same count rule the listing pass uses. Counted in
/// 32 bits, so the total is the true number (held at the largest 32-bit value should a board
/// ever hold more). Visible bases whose directory file cannot be opened add nothing (and are
/// noted in passedOver); bases that are not visible are passed over without opening anything.
/// Where contents are given, each visible base that has entries is added to them, with its count.
std::int32_t countListedFiles(const Run& run, RecordFile& uploads, PassedOverBases& passedOver,
                              ListContents* contents = nullptr);

}  // namespace veldir
