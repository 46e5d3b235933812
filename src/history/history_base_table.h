#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_date.h"

namespace veldir {

/// When one entry was first and last listed.
struct HistoryDates {
  HistoryDate firstListed;
  HistoryDate lastListed;
  /// Set by the update once the entry is listed tonight.
  bool listed = false;
};

/// One base's entries by file name, held flat for the update's use: the names in one block of
/// bytes, the dates beside them in the order they were added, and an open-addressing table over
/// them. Cleared from one base to the next without giving its memory back, so that once the
/// largest base has been held, holding another allocates nothing.
class HistoryBaseTable {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;

  /// Forgets every entry.
  void clear();
  /// Makes room for that many entries, so that adding them grows nothing.
  void reserve(std::size_t entries);
  /// Adds name with its dates, or where the name is held already keeps its earliest first date
  /// and its latest last date. Returns the entry's index.
  std::size_t add(std::string_view name, HistoryDate firstListed, HistoryDate lastListed);
  /// The index of name's entry, or kNone.
  std::size_t find(std::string_view name) const;

  std::size_t size() const { return entries_.size(); }
  std::string_view name(std::size_t index) const {
    const Entry& entry = entries_[index];
    return std::string_view(names_.data() + entry.nameStart, entry.nameLength);
  }
  HistoryDates& dates(std::size_t index) { return entries_[index].dates; }
  const HistoryDates& dates(std::size_t index) const { return entries_[index].dates; }

 private:
  struct Entry {
    std::uint32_t nameStart;
    std::uint32_t nameLength;
    HistoryDates dates;
  };
  /// A slot of the table: the entry's index + 1 in the clearing it was set in, so that a clear
  /// empties every slot by moving on to the next clearing, and the high half of its name's hash,
  /// so that most names that are not it are told without a compare.
  struct Slot {
    std::uint32_t clearing = 0;
    std::uint32_t entry = 0;
    std::uint32_t tag = 0;
  };

  static std::uint64_t hashOf(std::string_view name);
  /// The slot that holds name, or the empty one where it would go.
  std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
  /// Twice the slots, every entry placed again.
  void grow();

  std::string names_;
  std::vector<Entry> entries_;
  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::uint32_t clearing_ = 1;
};

}  // namespace veldir
