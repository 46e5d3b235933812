#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/history_base_table.h"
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
    /// The bytes of the run's lines, their line ends included, and how many lines it holds.
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
    /// The earliest date its lines say an entry was first listed.
    HistoryDate earliestFirst;
  };

  /// Reads file from its start. kEnd once every line is read and found sound; kDamaged with
  /// damage, or kFailed with failure, and the index is then not to be used.
  HistoryReader::Step build(File& file, HistoryDamage& damage, int& failure);

  /// The runs of lines in file order.
  const std::vector<Group>& groups() const { return groups_; }
  /// The positions of baseKey's runs, in file order (more than one only where its lines were
  /// not kept together); empty for a base the history does not hold.
  std::vector<HistoryPosition> positionsOf(std::string_view baseKey) const;
  /// The indices in groups() of baseKey's runs, in file order; empty for a base the history
  /// does not hold.
  std::span<const std::uint32_t> groupsOf(std::string_view baseKey) const;
  /// The earliest date baseKey's lines say an entry was first listed; none for a base the
  /// history does not hold.
  std::optional<HistoryDate> earliestFirstOf(std::string_view baseKey) const;
  std::uint64_t entries() const { return entries_; }

 private:
  /// Fills byKey_ once every run is known.
  void orderByKey();

  std::vector<Group> groups_;
  /// The indices of groups_ ordered by base key, and by place in the file for one key.
  std::vector<std::uint32_t> byKey_;
  std::uint64_t entries_ = 0;
};

/// Reads the entries of one base after another from a history at an index's positions, through
/// one buffer kept from base to base: a base whose lines the buffer holds costs no read, and one
/// whose lines go on past its end is read on from there, so that bases met in the file's order
/// read the file once, front to back, in large reads. A base met elsewhere is read where it lies,
/// in one read of its own bytes. A line that is not as the index found it (the file changed
/// since) is read as HistoryReader reads it, to tell what is wrong with it.
class HistoryBaseReader {
 public:
  HistoryBaseReader(File& file, const HistoryIndex& index);

  /// Reads the entries of baseKey into entries (emptied first), a name held twice keeping its
  /// earliest first date and its latest last date. kEnd, or kDamaged with damage(), or kFailed
  /// with failure().
  HistoryReader::Step load(std::string_view baseKey, HistoryBaseTable& entries);
  const HistoryDamage& damage() const { return damage_; }
  int failure() const { return failure_; }

 private:
  /// Reads the run of lines of one group into entries; false with damage_ or failure_ set.
  bool loadGroup(const HistoryIndex::Group& group, HistoryBaseTable& entries);
  /// Makes the buffer hold the bytes from offset to offset + bytes, or as many as the file
  /// still has: false with failure_ set when a read fails.
  bool bring(std::uint64_t offset, std::uint64_t bytes);
  /// Reads on from position with a HistoryReader, as the lines of baseKey_ go on.
  bool readOnSlowly(HistoryPosition position, HistoryBaseTable& entries);

  File& file_;
  const HistoryIndex& index_;
  std::vector<char> buffer_;
  std::uint64_t bufferOffset_ = 0;  // the file offset of buffer_[0]
  std::size_t filled_ = 0;          // the bytes of buffer_ read from the file
  std::string baseKey_;
  std::string keyField_;  // baseKey_ as its field
  std::string unescaped_;
  HistoryLineScanner scanner_;
  HistoryDamage damage_;
  int failure_ = 0;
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
