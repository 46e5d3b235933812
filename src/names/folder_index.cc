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

/// The name whose length starts at offset in block; offset is moved past it.
std::string_view nameIn(const std::string& block, std::size_t& offset) {
  // The length in 7 bits a byte, lowest first, each byte but the last with its top bit set.
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(block[offset++]);
    length |= static_cast<std::size_t>(byte & 0x7Fu) << shift;
    if (byte < 0x80) break;
  }
  const std::string_view name(block.data() + offset, length);
  offset += length;
  return name;
}

}  // namespace

FolderIndex::FolderIndex(std::vector<std::string> names) {
  if (names.empty()) return;
  std::size_t total = 0;
  for (const std::string& name : names)
    total += name.size() + 1;  // a length below 128 takes one byte
  names_.reserve(total);
  for (const std::string& name : names)
    append(name);
  count_ = names.size();
  // The listing's own names are let go before the table is made, so that the two are never
  // held at once: the peak a kept folder costs is the listing and the block, or the block and
  // the table, whichever is more.
  std::vector<std::string>().swap(names);
  slots_.assign(slotCount(count_), 0);
  // Nearly always every name is a group of its own: each name's slot leads to where it lies.
  for (std::size_t offset = 0; offset < names_.size();) {
    const auto start = static_cast<std::uint32_t>(offset);
    std::uint32_t& slot = slotFor(nameAt(offset));
    if (slot != 0) {
      buildWithCaseTwins();
      return;
    }
    slot = start + 1;
  }
}

void FolderIndex::buildWithCaseTwins() {
  hasCaseTwins_ = true;
  // The block as the listing gave it, read back as names; the groups are laid out in a new one.
  const std::string listed = std::move(names_);
  names_.clear();
  names_.reserve(listed.size());
  std::vector<std::string_view> names;
  names.reserve(count_);
  for (std::size_t offset = 0; offset < listed.size();)
    names.push_back(nameIn(listed, offset));
  std::fill(slots_.begin(), slots_.end(), 0);
  // A slot holds 1 + the number in `names` of the name that opened its group, and the group's other
  // names are chained from it through nextInGroup (0 ends a chain, else 1 + the next name).
  const std::size_t mask = slots_.size() - 1;
  std::vector<std::uint32_t> nextInGroup(names.size(), 0);
  std::vector<bool> opensGroup(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t s = foldedHash(names[i]) & mask;
    while (slots_[s] != 0 && !equalIgnoringAsciiCase(names[slots_[s] - 1], names[i]))
      s = (s + 1) & mask;
    if (slots_[s] == 0) {
      slots_[s] = static_cast<std::uint32_t>(i + 1);
      opensGroup[i] = true;
    } else {
      nextInGroup[i] = nextInGroup[slots_[s] - 1];
      nextInGroup[slots_[s] - 1] = static_cast<std::uint32_t>(i + 1);
    }
  }
  // The groups laid out one after another, each in byte order; where a group starts then takes the
  // place of its chain, and the slots are made to lead there.
  std::vector<std::uint32_t> group;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!opensGroup[i]) continue;
    group.clear();
    for (std::uint32_t n = static_cast<std::uint32_t>(i + 1); n != 0; n = nextInGroup[n - 1])
      group.push_back(n - 1);
    std::sort(group.begin(), group.end(),
              [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    nextInGroup[i] = static_cast<std::uint32_t>(names_.size());
    for (const std::uint32_t n : group)
      append(names[n]);
  }
  for (std::uint32_t& slot : slots_) {
    if (slot != 0) slot = nextInGroup[slot - 1] + 1;
  }
}

std::string_view FolderIndex::nameAt(std::size_t& offset) const {
  return nameIn(names_, offset);
}

std::uint32_t FolderIndex::append(std::string_view name) {
  const auto start = static_cast<std::uint32_t>(names_.size());
  std::size_t length = name.size();
  for (; length >= 0x80; length >>= 7)
    names_ += static_cast<char>(0x80u | (length & 0x7Fu));
  names_ += static_cast<char>(length);
  names_ += name;
  return start;
}

std::uint32_t& FolderIndex::slotFor(std::string_view name) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = foldedHash(name) & mask;
  for (; slots_[s] != 0; s = (s + 1) & mask) {
    std::size_t offset = slots_[s] - 1;
    if (equalIgnoringAsciiCase(nameAt(offset), name)) break;
  }
  return slots_[s];
}

FolderIndex::CaseGroup FolderIndex::caseGroupOf(std::string_view name) const {
  if (slots_.empty()) return {};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = foldedHash(name) & mask; slots_[s] != 0; s = (s + 1) & mask) {
    const std::size_t first = slots_[s] - 1;
    std::size_t end = first;
    if (!equalIgnoringAsciiCase(nameAt(end), name)) continue;
    if (!hasCaseTwins_) return {first, end};
    for (std::size_t next = end; end < names_.size() && equalIgnoringAsciiCase(nameAt(next), name);)
      end = next;
    return {first, end};
  }
  return {};
}

bool FolderIndex::contains(std::string_view name) const {
  const CaseGroup group = caseGroupOf(name);
  for (std::size_t offset = group.first; offset < group.end;) {
    if (nameAt(offset) == name) return true;
  }
  return false;
}

std::vector<std::string_view> FolderIndex::caseMatches(std::string_view name) const {
  const CaseGroup group = caseGroupOf(name);
  std::vector<std::string_view> matches;
  for (std::size_t offset = group.first; offset < group.end;)
    matches.push_back(nameAt(offset));
  return matches;
}

std::optional<std::string_view> FolderIndex::find(std::string_view name) const {
  const CaseGroup group = caseGroupOf(name);
  if (group.first == group.end) return std::nullopt;
  for (std::size_t offset = group.first; offset < group.end;) {
    const std::string_view entry = nameAt(offset);
    if (entry == name) return entry;
  }
  std::size_t first = group.first;
  return nameAt(first);
}

std::size_t FolderIndex::heapBytes() const {
  return names_.capacity() + slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace veldir
