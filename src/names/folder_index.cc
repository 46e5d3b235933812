#include "names/folder_index.h"

#include <algorithm>
#include <compare>

#include "names/board_name_rules.h"

namespace veldir {

namespace {

/// Orders two names by their folded forms, without making them.
std::strong_ordering compareFolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(foldAscii(a[i]));
    const auto y = static_cast<unsigned char>(foldAscii(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

/// Byte order as std::string has it (unsigned bytes).
bool byteLess(std::string_view a, std::string_view b) {
  return a < b;
}

}  // namespace

FolderIndex::FolderIndex(const std::vector<std::string>& names) {
  std::size_t total = 0;
  for (const std::string& name : names)
    total += name.size();
  names_.reserve(total);
  index_.reserve(names.size());
  for (const std::string& name : names) {
    index_.push_back(
        {static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size())});
    names_ += name;
  }
  std::sort(index_.begin(), index_.end(), [this](Slot x, Slot y) {
    const std::string_view a = nameAt(x);
    const std::string_view b = nameAt(y);
    const std::strong_ordering folded = compareFolded(a, b);
    return folded != 0 ? folded < 0 : byteLess(a, b);
  });
}

std::vector<FolderIndex::Slot>::const_iterator FolderIndex::firstFoldedAtLeast(
    std::string_view name) const {
  return std::lower_bound(
      index_.begin(), index_.end(), name,
      [this](Slot slot, std::string_view n) { return compareFolded(nameAt(slot), n) < 0; });
}

bool FolderIndex::contains(std::string_view name) const {
  for (auto it = firstFoldedAtLeast(name); it != index_.end(); ++it) {
    const std::string_view entry = nameAt(*it);
    if (!equalIgnoringAsciiCase(entry, name)) break;
    if (entry == name) return true;
  }
  return false;
}

std::vector<std::string_view> FolderIndex::caseMatches(std::string_view name) const {
  std::vector<std::string_view> matches;
  for (auto it = firstFoldedAtLeast(name); it != index_.end(); ++it) {
    const std::string_view entry = nameAt(*it);
    if (!equalIgnoringAsciiCase(entry, name)) break;
    matches.push_back(entry);
  }
  return matches;
}

std::optional<std::string_view> FolderIndex::find(std::string_view name) const {
  std::optional<std::string_view> first;
  for (auto it = firstFoldedAtLeast(name); it != index_.end(); ++it) {
    const std::string_view entry = nameAt(*it);
    if (!equalIgnoringAsciiCase(entry, name)) break;
    if (entry == name) return entry;
    if (!first) first = entry;
  }
  return first;
}

std::size_t FolderIndex::heapBytes() const {
  return names_.capacity() + index_.capacity() * sizeof(Slot);
}

}  // namespace veldir
