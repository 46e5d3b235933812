#pragma once

#include <filesystem>
#include <string>

namespace veldir::testing {

/// Makes a folder the current directory while the object lives (the program opens status.dat
/// from there), for in-process runs on a board written somewhere else; the previous one comes
/// back after.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace veldir::testing
