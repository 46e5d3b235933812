#include "console/board_path.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace veldir {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

/// The components of a name, empty ones (doubled separators) left out.
std::vector<std::string> splitComponents(const std::string& name) {
  std::vector<std::string> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || isSeparator(name[i])) {
      if (i > start) components.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

char foldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

/// The component cut to 8.3 (name up to the first dot, extension after it), or none when it is
/// not longer than that.
std::optional<std::string> cutTo83(const std::string& component) {
  const std::size_t dot = component.find('.');
  const std::string_view whole(component);
  const std::string_view name = whole.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : whole.substr(dot + 1);
  if (name.size() <= 8 && extension.size() <= 3) return std::nullopt;
  std::string cut(name.substr(0, 8));
  if (!extension.empty()) {
    cut += '.';
    cut += extension.substr(0, 3);
  }
  return cut;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

/// A folder of the name being resolved, listed only when a lookup in it misses, and then once.
struct Folder {
  std::string path;  // "" for the current directory
  bool listed = false;
  std::optional<std::vector<std::string>> entries;
};

/// Finds the entry of the folder that component names: itself when it exists, else the first
/// entry in byte order equal to it ignoring ASCII case.
std::optional<std::string> findEntry(FileSystem& files, Folder& folder,
                                     const std::string& component) {
  if (files.exists(join(folder.path, component))) return component;
  if (!folder.listed) {
    folder.entries = files.listDirectory(folder.path.empty() ? "." : folder.path);
    folder.listed = true;
  }
  if (!folder.entries) return std::nullopt;
  const std::string* best = nullptr;
  for (const std::string& entry : *folder.entries) {
    if (equalIgnoringAsciiCase(entry, component) && (best == nullptr || entry < *best)) {
      best = &entry;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

/// "/" for a name that starts with a separator, else "" (the current directory).
std::string rootOf(const std::string& formed) {
  return !formed.empty() && isSeparator(formed.front()) ? "/" : "";
}

/// resolved followed by the components from `from` on, as formed, and "/" where the formed name
/// ends with a separator.
std::string withRest(std::string resolved, const std::vector<std::string>& components,
                     std::size_t from, const std::string& formed) {
  for (std::size_t i = from; i < components.size(); ++i)
    resolved = join(resolved, components[i]);
  if (!components.empty() && isSeparator(formed.back())) resolved += '/';
  return resolved;
}

}  // namespace

std::optional<std::string> exactBoardPath(const std::string& formed) {
  if (formed.find('\0') != std::string::npos) return std::nullopt;
  return withRest(rootOf(formed), splitComponents(formed), 0, formed);
}

std::optional<std::string> resolveBoardPath(FileSystem& files, const std::string& formed) {
  if (formed.find('\0') != std::string::npos) return std::nullopt;
  const std::vector<std::string> components = splitComponents(formed);
  // The common case costs one lookup: when the whole name exists as it stands, so does every
  // folder on its way, each component matches itself, and the walk would give it back unchanged.
  if (std::string exact = withRest(rootOf(formed), components, 0, formed); files.exists(exact)) {
    return exact;
  }
  std::string resolved = rootOf(formed);
  std::size_t next = 0;
  for (; next < components.size(); ++next) {
    const std::string& component = components[next];
    Folder folder{resolved, false, std::nullopt};
    std::optional<std::string> found = findEntry(files, folder, component);
    if (!found) {
      if (const std::optional<std::string> cut = cutTo83(component)) {
        found = findEntry(files, folder, *cut);
      }
    }
    if (!found) break;
    resolved = join(resolved, *found);
  }
  // What matched nothing is kept as formed, so that opening the name fails as for a missing file.
  return withRest(std::move(resolved), components, next, formed);
}

}  // namespace veldir
