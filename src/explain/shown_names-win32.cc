#include "explain/shown_names.h"

#include <string_view>
#include <vector>

#include "names/board_name_rules.h"
#include "names/board_name_text.h"

namespace veldir {

namespace {

bool isDriveRoot(NameRule rule) {
  return rule == NameRule::kDriveVariable || rule == NameRule::kMachineDrive;
}

/// The separator a shown name uses: "\" where the formed name holds one, else "/".
char separatorFor(std::string_view formed) {
  return formed.find('\\') != std::string_view::npos ? '\\' : '/';
}

/// text with every separator made `separator`.
std::string withSeparator(std::string text, char separator) {
  for (char& c : text)
    if (isBoardSeparator(c)) c = separator;
  return text;
}

void append(std::string& path, std::string_view part, char separator) {
  if (!path.empty() && !isBoardSeparator(path.back())) path += separator;
  path.append(part);
}

/// The resolved components' entries joined, the drive's folder first where a drive letter
/// stands for one, and a leading separator where the formed name starts with one.
std::string entriesJoined(std::string_view formed, const NameResolution& resolution,
                          char separator) {
  std::string path;
  const bool driveRoot =
      !resolution.components.empty() && isDriveRoot(resolution.components.front().rule);
  if (!driveRoot && !formed.empty() && isBoardSeparator(formed.front())) path += separator;
  for (const ComponentResolution& component : resolution.components) {
    if (isDriveRoot(component.rule)) {
      path = withSeparator(component.entry, separator);
      continue;
    }
    append(path, component.entry, separator);
  }
  return path;
}

}  // namespace

std::string shownResolvedName(const std::string& formed, const NameResolution& resolution) {
  const std::string system = systemFormOf(formed);
  const char separator = separatorFor(system);
  std::string path = entriesJoined(system, resolution, separator);
  // The components past those that resolved, as formed.
  const bool driveRoot =
      !resolution.components.empty() && isDriveRoot(resolution.components.front().rule);
  const std::vector<std::string> parts =
      splitBoardComponents(std::string_view(system).substr(driveRoot ? 2 : 0));
  const std::size_t resolved = resolution.components.size() - (driveRoot ? 1 : 0);
  for (std::size_t i = resolved; i < parts.size(); ++i)
    append(path, parts[i], separator);
  if (!parts.empty() && isBoardSeparator(system.back()) && !isBoardSeparator(path.back()))
    path += separator;
  return path;
}

std::string shownResolvedFolder(const std::string& formed, const NameResolution& resolution) {
  const std::string system = systemFormOf(formed);
  return entriesJoined(system, resolution, separatorFor(system));
}

}  // namespace veldir
