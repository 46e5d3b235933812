#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "listing/records.h"
#include "names/board_names.h"

namespace veldir {

/// Why a visible base's directory file did not open, as the board describes it.
enum class PassOverReason {
  kMissing,          ///< the name reaches nothing (a folder on the way included)
  kNotRegularFile,   ///< it reaches a folder, a FIFO, a device
  kMayNotBeRead,     ///< the effective user may not read it
  kMayNotBeWritten,  ///< it may be read, not written, and the record files must be writable
  kNotAllowed,       ///< refused, though the rights allow it now (they changed meanwhile)
  kInUse,            ///< another program holds it open for itself
  kUnreachable,      ///< its name is too long, or its links loop
};

/// One visible base whose directory file did not open, so that nothing of it is in the list.
struct PassedOverBase {
  /// Its record number in uploads.dat, as the progress row shows it after "#".
  std::int64_t number = 0;
  /// Its name without colour codes, as the list and the progress row show it (board bytes).
  std::string name;
  /// dataPath, its fileName and ".dir", as formed (board bytes).
  std::string directoryName;
  PassOverReason reason = PassOverReason::kMissing;
};

/// The visible bases a run passed over, each once, in base order. Both passes note the bases
/// they pass over; where the writing pass reaches a base, what it found stands: a base it
/// lists is not left out of the list, whatever the counting pass met.
class PassedOverBases {
 public:
  /// Notes a base passed over; a base noted before takes the reason found now.
  void note(PassedOverBase base);
  /// The writing pass wrote the base: it is not passed over.
  void listed(std::int64_t number) { bases_.erase(number); }

  bool empty() const { return bases_.empty(); }
  const std::map<std::int64_t, PassedOverBase>& bases() const { return bases_; }

 private:
  std::map<std::int64_t, PassedOverBase> bases_;
};

/// Why the directory file formed as directoryName failed to open with openError (a failure that
/// passesBaseOver accepts): looked for right after the open, from where the name resolves, what
/// is there, and the access checks the open makes.
PassOverReason passOverReasonOf(BoardNames& names, const std::string& directoryName, int openError);

/// The note for a base whose directory file failed to open with openError.
PassedOverBase passedOverBase(BoardNames& names, std::int64_t number, const FileBaseRecord& base,
                              const std::string& directoryName, int openError);

}  // namespace veldir
