#pragma once

#include <set>
#include <string>
#include <string_view>

namespace veldir {

/// A fresh folder under the system's temporary folder for one test, removed with everything in
/// it when the test ends (folders the test made unreadable or unwritable are opened up again so
/// that they can go). The one scratch folder of the tests.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// The full name of name inside the directory.
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }
  /// Writes a file of the given bytes, replacing one of that name, making the folders on the
  /// way.
  void writeFile(std::string_view name, std::string_view bytes) const;
  /// The whole content of a file; empty when it cannot be read.
  std::string readFile(std::string_view name) const;
  void makeDirectory(std::string_view name) const;
  /// True when the name is there, as any kind of entry (a link that leads nowhere included).
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

/// The names of a folder's entries (not of those below them), "." and ".." left out; throws
/// where the folder cannot be read.
std::set<std::string> entryNamesIn(const std::string& folder);

}  // namespace veldir
