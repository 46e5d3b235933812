#include <windows.h>

#include "platform/system_names.h"

namespace veldir {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

/// The UTF-16 form of a UTF-8 name; none where it is not UTF-8.
std::optional<std::wstring> wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int count =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (count <= 0) return std::nullopt;
  std::wstring text(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), count);
  return text;
}

}  // namespace

std::optional<SystemPlace> systemPlaceOf(std::string_view name) {
  if (name.starts_with("\\\\.\\") || name.starts_with("//./")) return std::nullopt;
  // The "\\?\" form goes to the file system as it stands: "\" alone separates, nothing is dropped.
  const bool verbatim = name.starts_with("\\\\?\\");
  std::size_t start = 0;  // where the folder's own part begins, after a drive's "C:"
  if (!verbatim && name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    start = 2;
  }
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = start; i < name.size(); ++i) {
    if (verbatim ? name[i] == '\\' : isSeparator(name[i])) separator = i;
  }
  std::string leaf(name.substr(separator == std::string_view::npos ? start : separator + 1));
  if (leaf == "." || leaf == "..") return std::nullopt;
  if (!verbatim) {
    leaf = leaf.substr(0, leaf.find(':'));
    while (!leaf.empty() && (leaf.back() == '.' || leaf.back() == ' '))
      leaf.pop_back();
  }
  if (leaf.empty()) return std::nullopt;
  std::string folder;
  if (separator == std::string_view::npos) {
    folder = start > 0 ? std::string(name.substr(0, start)) : std::string(".");
  } else {
    // A separator right after the drive (or at the start) is the root, and stays.
    folder = std::string(name.substr(0, separator == start ? separator + 1 : separator));
    if (verbatim && folder.back() == ':') folder += '\\';  // "\\?\C:\", the drive's root
  }
  return SystemPlace{std::move(folder), std::move(leaf)};
}

bool sameSystemEntry(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::optional<std::wstring> wideA = wide(a);
  const std::optional<std::wstring> wideB = wide(b);
  if (!wideA || !wideB) return false;
  // The ordinal comparison that ignores case folds as the file system does: letter by letter
  // through the system's upper-case table, with no regard to language.
  return ::CompareStringOrdinal(wideA->data(), static_cast<int>(wideA->size()), wideB->data(),
                                static_cast<int>(wideB->size()), TRUE) == CSTR_EQUAL;
}

}  // namespace veldir
