#include "names/folder_index.h"

#include <algorithm>

#include "names/board_name_rules.h"

namespace veldir {

namespace {

/// FNV-1a of the name's folded form, made without making the folded name.
std::uint32_t foldedHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(foldAscii(c));
    hash *= 16777619u;
  }
  return hash;
}

/// The table's size for count names: a power of two that keeps it at most three quarters full.
std::size_t slotCount(std::size_t count) {
  std::size_t slots = 4;
  while (slots * 3 < count * 4)
    slots *= 2;
  return slots;
}

}  // namespace

FolderIndex::FolderIndex(const std::vector<std::string>& names) {
  if (names.empty()) return;
  const std::size_t count = names.size();
  slots_.assign(slotCount(count), 0);
  const std::size_t mask = slots_.size() - 1;
  // Each name's run, numbered in the order the runs are first met; a slot first holds
  // 1 + the name that opened its run.
  std::vector<std::uint32_t> runOfName(count);
  std::vector<std::uint32_t> runSizes;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t slot = foldedHash(names[i]) & mask;
    while (slots_[slot] != 0 && !equalIgnoringAsciiCase(names[slots_[slot] - 1], names[i]))
      slot = (slot + 1) & mask;
    if (slots_[slot] == 0) {
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
      runOfName[i] = static_cast<std::uint32_t>(runSizes.size());
      runSizes.push_back(0);
    } else {
      runOfName[i] = runOfName[slots_[slot] - 1];
    }
    ++runSizes[runOfName[i]];
  }
  // The runs laid out one after another (a counting sort), each in byte order.
  std::vector<std::uint32_t> runFirst(runSizes.size() + 1, 0);
  for (std::size_t r = 0; r < runSizes.size(); ++r)
    runFirst[r + 1] = runFirst[r] + runSizes[r];
  std::vector<std::uint32_t> order(count);
  {
    std::vector<std::uint32_t> next(runFirst.begin(), runFirst.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      order[next[runOfName[i]]++] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t r = 0; r < runSizes.size(); ++r) {
    const auto first = order.begin() + runFirst[r];
    const auto end = order.begin() + runFirst[r + 1];
    if (end - first > 1) {
      std::sort(first, end, [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    }
  }
  std::size_t total = 0;
  for (const std::string& name : names)
    total += name.size();
  names_.reserve(total);
  starts_.reserve(count + 1);
  for (const std::uint32_t i : order) {
    starts_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_ += names[i];
  }
  starts_.push_back(static_cast<std::uint32_t>(names_.size()));
  // Each slot leads to its run's first name in the block.
  for (std::uint32_t& slot : slots_) {
    if (slot != 0) slot = runFirst[runOfName[slot - 1]] + 1;
  }
}

FolderIndex::Run FolderIndex::runOf(std::string_view name) const {
  if (slots_.empty()) return {};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = foldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::uint32_t first = slots_[slot] - 1;
    if (!equalIgnoringAsciiCase(nameAt(first), name)) continue;
    std::uint32_t end = first + 1;
    while (end < size() && equalIgnoringAsciiCase(nameAt(end), name))
      ++end;
    return {first, end};
  }
  return {};
}

bool FolderIndex::contains(std::string_view name) const {
  const Run run = runOf(name);
  for (std::uint32_t i = run.first; i < run.end; ++i) {
    if (nameAt(i) == name) return true;
  }
  return false;
}

std::vector<std::string_view> FolderIndex::caseMatches(std::string_view name) const {
  const Run run = runOf(name);
  std::vector<std::string_view> matches;
  matches.reserve(run.end - run.first);
  for (std::uint32_t i = run.first; i < run.end; ++i)
    matches.push_back(nameAt(i));
  return matches;
}

std::optional<std::string_view> FolderIndex::find(std::string_view name) const {
  const Run run = runOf(name);
  if (run.first == run.end) return std::nullopt;
  for (std::uint32_t i = run.first; i < run.end; ++i) {
    if (nameAt(i) == name) return nameAt(i);
  }
  return nameAt(run.first);
}

std::size_t FolderIndex::heapBytes() const {
  return names_.capacity() + (starts_.capacity() + slots_.capacity()) * sizeof(std::uint32_t);
}

}  // namespace veldir
