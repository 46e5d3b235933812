#pragma once

#include <string>
#include <string_view>

namespace veldir {

/// A fresh directory under /tmp for one test, removed with everything in it when the test ends.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// The full name of name inside the directory.
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }
  /// Writes a file of the given bytes (its folder must exist), replacing one of that name.
  void writeFile(std::string_view name, std::string_view bytes) const;
  /// The whole content of a file; empty when it cannot be read.
  std::string readFile(std::string_view name) const;
  void makeDirectory(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace veldir
