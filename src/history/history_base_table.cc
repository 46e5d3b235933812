/*
 * Finds a name's dates through three stores that work together: names_ holds the name bytes end to
 * end, entries_ holds offsets into it beside the dates, and slots_ leads from a hash to an entry.
 * Both add and find hash the name and go through slotOf, then compare the slot's clearing with
 * clearing_ to tell a held name from a free place. The slot count stays a power of two and at most
 * half are taken, on which the masking and the end of each probe depend.
 */
#include "history/history_base_table.h"

#include <algorithm>
#include <cstring>

#include "history/history_format.h"

namespace veldir {

void HistoryBaseTable::clear() {
  names_.clear();
  entries_.clear();
  // A fresh Slot has clearing 0, so clearing_ must not stay at 0: empty slots would then pass for
  // taken ones, and entry - 1 would wrap.
  if (++clearing_ == 0) {  // wrapped: every slot is emptied for real, once
    std::fill(slots_.begin(), slots_.end(), Slot{});
    clearing_ = 1;
  }
}

void HistoryBaseTable::reserve(std::size_t entries) {
  entries_.reserve(entries);
  std::size_t slots = slots_.size();
  // Starting from 64 slots, 5000 entries need 10000, so the doubling stops at 16384, still a power
  // of two.
  while (entries * 2 > slots)
    slots *= 2;
  if (slots != slots_.size()) {
    slots_.resize(slots / 2);  // grow doubles it again, every entry held placed anew
    grow();
  }
}

std::uint64_t HistoryBaseTable::hashOf(std::string_view name) {
  // Eight bytes at a time, each mixed in by a multiply; names are short.
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ name.size();
  const char* bytes = name.data();
  std::size_t left = name.size();
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
    bytes += 8;
    left -= 8;
  }
  // The last bytes as whole loads (bytes copied one by one into a word would stall its load).
  std::uint64_t word = 0;
  // For 4 to 7 bytes the two loads may overlap: with 5 left they cover bytes 0 to 3 and 1 to 4.
  // Shorter tails repeat bytes instead, and the length mixed in at the start tells such names
  // apart.
  if (left >= 4) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + left - 4, 4);
    word = low | (std::uint64_t{high} << 32);
  } else if (left > 0) {
    word = static_cast<unsigned char>(bytes[0]) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[left / 2])) << 8 |
           static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[left - 1])) << 16;
  }
  hash = (hash ^ word) * 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 29);
}

std::size_t HistoryBaseTable::slotOf(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    // Entries are not removed one by one, so the first slot from an earlier clearing ends the
    // search.
    if (slot.clearing != clearing_) return at;
    if (slot.tag == tag && sameBytes(this->name(slot.entry - 1), name)) return at;
  }
}

void HistoryBaseTable::grow() {
  slots_.assign(slots_.size() * 2, Slot{});
  clearing_ = 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t hash = hashOf(name(i));
    slots_[slotOf(name(i), hash)] = Slot{clearing_, static_cast<std::uint32_t>(i + 1),
                                         static_cast<std::uint32_t>(hash >> 32)};
  }
}

std::size_t HistoryBaseTable::add(std::string_view name, HistoryDate firstListed,
                                  HistoryDate lastListed) {
  const std::uint64_t hash = hashOf(name);
  std::size_t at = slotOf(name, hash);
  if (slots_[at].clearing == clearing_) {
    HistoryDates& held = entries_[slots_[at].entry - 1].dates;
    held.firstListed = std::min(held.firstListed, firstListed);
    held.lastListed = std::max(held.lastListed, lastListed);
    return slots_[at].entry - 1;
  }
  entries_.push_back(Entry{static_cast<std::uint32_t>(names_.size()),
                           static_cast<std::uint32_t>(name.size()),
                           HistoryDates{firstListed, lastListed, false}});
  names_.append(name);
  // At most half the slots taken, so that a probe ends soon.
  if (entries_.size() * 2 > slots_.size()) {
    // The new entry is already in entries_, so grow places it too, and at no longer applies. With
    // 64 slots this happens at the 33rd entry.
    grow();
  } else {
    slots_[at] = Slot{clearing_, static_cast<std::uint32_t>(entries_.size()),
                      static_cast<std::uint32_t>(hash >> 32)};
  }
  return entries_.size() - 1;
}

std::size_t HistoryBaseTable::find(std::string_view name) const {
  const Slot& slot = slots_[slotOf(name, hashOf(name))];
  return slot.clearing == clearing_ ? slot.entry - 1 : kNone;
}

}  // namespace veldir
