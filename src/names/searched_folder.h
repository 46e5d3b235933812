#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "names/board_name_rules.h"
#include "platform/file_system.h"
#include "platform/system_names.h"

namespace veldir {

/// A folder's name followed by an entry's, with one "/" between them where the folder's name
/// does not end in a separator; "" stands for the current directory.
inline std::string joinInFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && !endsWithSystemSeparator(path)) path += '/';
  path.append(name);
  return path;
}

/// The name to give the file system for a folder ("" is the current directory).
inline std::string folderCallName(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

/// A folder that may be searched but not read, as the rule (matchComponent) looks forms up in it:
/// only names as they stand are found, each asked of the file system; and, as in IndexedFolder,
/// one more entry that a caller counts as there (empty for none).
class SearchedFolder {
 public:
  SearchedFolder(FileSystem& files, const std::string& folder, std::string_view extra = {})
      : files_(files), folder_(folder), extra_(extra) {}
  bool indexed() const { return false; }
  std::optional<FolderHit> find(std::string_view form) const {
    if (!extra_.empty() && sameSystemEntry(form, extra_)) return FolderHit{extra_, true};
    if (files_.exists(joinInFolder(folder_, form))) return FolderHit{form, true};
    return std::nullopt;
  }

 private:
  FileSystem& files_;
  const std::string& folder_;
  std::string_view extra_;
};

}  // namespace veldir
