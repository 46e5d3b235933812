#pragma once

#include <string>
#include <string_view>

#include "support/scratch_directory.h"

namespace veldir::testing {

/// A scratch directory with helpers for the files of a board: folders made on the way, and
/// folders a test made unreadable opened up again at the end so that they can go.
class ScratchFolder : public ScratchDirectory {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();

  /// The full name of a file in the folder.
  std::string file(std::string_view name) const { return ScratchDirectory::path(name); }
  /// Writes bytes to a file of the folder, making the folders on the way.
  void write(std::string_view name, std::string_view bytes) const;
  /// The bytes of a file of the folder; empty when it does not exist.
  std::string read(std::string_view name) const { return readFile(name); }
  /// True when the name is there, as any kind of entry.
  bool exists(std::string_view name) const;
};

}  // namespace veldir::testing
