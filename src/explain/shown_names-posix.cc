/*
 * Gives the POSIX spelling of resolved names: the full name is the resolver's own path, while the
 * folder is rebuilt from the entries of the components that resolved.
 */
#include "explain/shown_names.h"

#include "names/board_name_rules.h"

namespace veldir {

namespace {

bool isDriveRoot(NameRule rule) {
  return rule == NameRule::kDriveVariable || rule == NameRule::kMachineDrive;
}

}  // namespace

std::string shownResolvedName(const std::string&, const NameResolution& resolution) {
  return resolution.path;
}

std::string shownResolvedFolder(const std::string& formed, const NameResolution& resolution) {
  std::string folder;
  const bool driveRoot =
      !resolution.components.empty() && isDriveRoot(resolution.components.front().rule);
  if (!driveRoot && !formed.empty() && isBoardSeparator(formed.front())) folder.push_back('/');
  for (const ComponentResolution& component : resolution.components) {
    if (isDriveRoot(component.rule)) {
      // A drive root's entry is a whole folder path, so it replaces what was gathered instead of
      // being joined on.
      folder = component.entry;
      continue;
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += component.entry;
  }
  return folder;
}

}  // namespace veldir
