#pragma once

#include <string>
#include <string_view>

#include "support/scratch_directory.h"

namespace veldir::testing {

/// A scratch directory made the current directory while the object lives (the program opens
/// status.dat from there); the previous one comes back after.
class ScratchFolder : public ScratchDirectory {
 public:
  ScratchFolder();
  ~ScratchFolder();

  /// The full name of a file in the folder.
  std::string file(std::string_view name) const { return ScratchDirectory::path(name); }
  /// Writes bytes to a file of the folder, making the folders on the way.
  void write(std::string_view name, std::string_view bytes) const;
  /// The bytes of a file of the folder; empty when it does not exist.
  std::string read(std::string_view name) const { return readFile(name); }
  /// True when the name is there, as any kind of entry.
  bool exists(std::string_view name) const;

 private:
  std::string previous_;
};

}  // namespace veldir::testing
