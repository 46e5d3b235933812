/*
 * Splits a name at its last slash into folder and leaf, and compares entry names byte for byte, so
 * case counts.
 */
#include "platform/system_names.h"

namespace veldir {

std::optional<SystemPlace> systemPlaceOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  std::string leaf(slash == std::string_view::npos ? name : name.substr(slash + 1));
  // A name ending in a slash, such as "a/", has an empty leaf and so no place.
  if (leaf.empty() || leaf == "." || leaf == "..") return std::nullopt;
  // "b" gives ".", "/b" gives "/" and "a/b" gives "a".
  std::string folder = slash == std::string_view::npos ? "."
                       : slash == 0                    ? "/"
                                                       : std::string(name.substr(0, slash));
  return SystemPlace{std::move(folder), std::move(leaf)};
}

bool sameSystemEntry(std::string_view a, std::string_view b) {
  return a == b;
}

}  // namespace veldir
