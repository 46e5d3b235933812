#pragma once

#include <map>
#include <string>
#include <string_view>

#include "support/scratch_directory.h"

namespace veldir::testing {

/// A board written by the board builder into a scratch folder, with a snapshot of every file in
/// it taken right after, so a test can show that a run changed none of them.
class BoardFolder : public ScratchDirectory {
 public:
  /// Writes the board that the description describes (see tools/board_description.h).
  explicit BoardFolder(std::string_view description);

  /// Every file of the folder (relative name -> bytes), as it is now, but the named one.
  std::map<std::string, std::string> files(const std::string& except = "") const;
  /// The files as they were when the board was written.
  const std::map<std::string, std::string>& written() const { return written_; }

 private:
  std::map<std::string, std::string> written_;
};

}  // namespace veldir::testing
