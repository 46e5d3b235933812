/*
 * Adds board file helpers to the scratch directory. The destructor here runs before the base's,
 * which removes the tree, so permissions are restored while the folders still exist.
 */
#include "support/scratch_folder.h"

#include <filesystem>

namespace veldir::testing {

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Folders a test made unreadable or unwritable are opened up again so they can go.
  for (auto it = std::filesystem::recursive_directory_iterator(ScratchDirectory::path(), ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder only on the next increment, so opening it here lets the walk go
    // inside.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
}

void ScratchFolder::write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path target = file(name);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  writeFile(name, bytes);
}

bool ScratchFolder::exists(std::string_view name) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling one counts as there.
  return std::filesystem::exists(std::filesystem::symlink_status(file(name), ignored));
}

}  // namespace veldir::testing
