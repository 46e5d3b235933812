#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/history_reader.h"

namespace veldir {

/// Where each base's entries lie in a history: one position for each run of lines of one base,
/// found by reading the whole file once and checking every line. It holds one key a run, never
/// an entry, so that the entries can then be read one base at a time, in whatever order the
/// bases come tonight.
class HistoryIndex {
 public:
  struct Group {
    std::string baseKey;
    HistoryPosition position;
  };

  /// Reads file from its start. kEnd once every line is read and found sound; kDamaged with
  /// damage, or kFailed with failure, and the index is then not to be used.
  HistoryReader::Step build(File& file, HistoryDamage& damage, int& failure);

  /// The runs of lines in file order.
  const std::vector<Group>& groups() const { return groups_; }
  /// The positions of baseKey's runs, in file order (more than one only where its lines were
  /// not kept together); empty for a base the history does not hold.
  std::vector<HistoryPosition> positionsOf(std::string_view baseKey) const;
  std::uint64_t entries() const { return entries_; }

 private:
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::vector<std::size_t>> byKey_;
  std::uint64_t entries_ = 0;
};

/// When one entry was first and last listed.
struct HistoryDates {
  HistoryDate firstListed;
  HistoryDate lastListed;
  /// Set by the update once the entry is listed tonight.
  bool listed = false;
};

/// One base's entries by file name.
using HistoryBaseEntries = std::unordered_map<std::string, HistoryDates>;

/// Reads the entries of baseKey from file at the index's positions into entries (emptied
/// first). A name held twice keeps its earliest first date and its latest last date. kEnd, or
/// kDamaged with damage, or kFailed with failure.
HistoryReader::Step loadHistoryBase(File& file, const HistoryIndex& index, std::string_view baseKey,
                                    HistoryBaseEntries& entries, HistoryDamage& damage,
                                    int& failure);

}  // namespace veldir
