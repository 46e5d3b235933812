#pragma once

#include <string>
#include <string_view>

namespace veldir::testing {

/// A fresh folder under the system's temporary directory, made the current directory while the
/// object lives (the program opens status.dat from there), removed with everything in it after.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  /// The full name of a file in the folder.
  std::string file(std::string_view name) const;
  /// Writes bytes to a file of the folder, making the folders on the way.
  void write(std::string_view name, std::string_view bytes) const;
  /// The bytes of a file of the folder; empty when it does not exist.
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace veldir::testing
