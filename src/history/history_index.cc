/*
 * Finds the entries of one base in a history file without holding the whole file in memory. One
 * pass by build cuts the file into groups, runs of neighbouring lines with the same key, and notes
 * where each starts, its length, its entry count and its earliest first date. Lookups by key go
 * through a sorted list of group numbers that is filled only when that pass reaches the end.
 * HistoryBaseReader then reads a base's groups through a buffer kept from one load to the next,
 * and hands any line its quick path cannot take to a HistoryReader started at that line.
 */
#include "history/history_index.h"

#include <algorithm>
#include <cstring>

namespace veldir {

namespace {

/// The buffer of a base reader that reads on through the file.
constexpr std::size_t kOnwardBytes = 64 * 1024;

}  // namespace

// Returns the step that ended the pass; damage is written only for kDamaged and failure only for
// kFailed. After either, byKey_ stays empty, so lookups find nothing although groups_ holds the
// lines read so far.
HistoryReader::Step HistoryIndex::build(File& file, HistoryDamage& damage, int& failure) {
  groups_.clear();
  byKey_.clear();
  entries_ = 0;
  HistoryReader reader(file);
  HistoryLineFields fields;
  std::string keyField;  // the base key of the line read last, as its field
  std::string key;
  while (true) {
    const auto step = reader.nextFields(fields);
    if (step == HistoryReader::Step::kDamaged) damage = reader.damage();
    if (step == HistoryReader::Step::kFailed) failure = reader.failure();
    if (step == HistoryReader::Step::kEnd) orderByKey();
    if (step != HistoryReader::Step::kEntry) return step;
    entries_ += 1;
    // A key is unescaped only where its field is not the last line's (escapes may be written
    // in upper or lower case, so two fields can name one key).
    if (groups_.empty() || !sameBytes(fields.baseKey, keyField)) {
      keyField.assign(fields.baseKey);
      key.clear();
      unescapeHistoryField(fields.baseKey, key);
      // Compared unescaped, so "A\x0a" and "A\x0A" stay in one group. A key that comes back after
      // another base's lines gets a second group, which groupsOf returns along with the first.
      if (groups_.empty() || groups_.back().baseKey != key) {
        groups_.push_back(Group{key, reader.position(), 0, 0, fields.firstListed});
      }
    }
    // Taken after the push_back, which may move the groups.
    Group& group = groups_.back();
    group.entries += 1;
    group.earliestFirst = std::min(group.earliestFirst, fields.firstListed);
    // Measured to the start of the next line, so line ends count: two lines of 36 bytes from
    // offset 17 end at 89 and give 72.
    group.bytes = reader.nextPosition().offset - group.position.offset;
  }
}

// Sorts group numbers and leaves groups_ in file order. The sort is stable, so groups of one key
// keep their file order: keys B, A, B give 1, 0, 2.
void HistoryIndex::orderByKey() {
  byKey_.resize(groups_.size());
  for (std::size_t i = 0; i < groups_.size(); ++i)
    byKey_[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(byKey_.begin(), byKey_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return groups_[a].baseKey < groups_[b].baseKey;
  });
}

// The numbers of the key's groups, in file order, found by two binary searches; empty for an
// unknown key. The span points into byKey_, so it must not be used after another build.
std::span<const std::uint32_t> HistoryIndex::groupsOf(std::string_view baseKey) const {
  const auto from = std::lower_bound(
      byKey_.begin(), byKey_.end(), baseKey,
      [this](std::uint32_t group, std::string_view key) { return groups_[group].baseKey < key; });
  const auto to = std::upper_bound(
      from, byKey_.end(), baseKey,
      [this](std::string_view key, std::uint32_t group) { return key < groups_[group].baseKey; });
  return std::span<const std::uint32_t>(byKey_).subspan(
      static_cast<std::size_t>(from - byKey_.begin()), static_cast<std::size_t>(to - from));
}

// Answered from the index alone, without reading the file; none when the key has no group.
std::optional<HistoryDate> HistoryIndex::earliestFirstOf(std::string_view baseKey) const {
  std::optional<HistoryDate> earliest;
  for (std::uint32_t group : groupsOf(baseKey)) {
    const HistoryDate first = groups_[group].earliestFirst;
    if (!earliest || first < *earliest) earliest = first;
  }
  return earliest;
}

std::vector<HistoryPosition> HistoryIndex::positionsOf(std::string_view baseKey) const {
  std::vector<HistoryPosition> positions;
  for (std::uint32_t group : groupsOf(baseKey))
    positions.push_back(groups_[group].position);
  return positions;
}

HistoryBaseReader::HistoryBaseReader(File& file, const HistoryIndex& index)
    : file_(file), index_(index) {}

// kEnd means that the groups were read through, and an unknown key gives it too, with an empty
// table. On any other step, entries may hold what was added before the fault.
HistoryReader::Step HistoryBaseReader::load(std::string_view baseKey, HistoryBaseTable& entries) {
  entries.clear();
  damage_ = HistoryDamage{};
  // Must be reset, since a nonzero failure_ is what tells kFailed from kDamaged below.
  failure_ = 0;
  // The key's escaped form is kept, so that lines can be matched to it without unescaping each
  // one.
  if (baseKey_ != baseKey || keyField_.empty()) {
    baseKey_.assign(baseKey);
    keyField_.clear();
    appendHistoryField(keyField_, baseKey);
  }
  for (std::uint32_t group : index_.groupsOf(baseKey)) {
    if (!loadGroup(index_.groups()[group], entries)) {
      return failure_ != 0 ? HistoryReader::Step::kFailed : HistoryReader::Step::kDamaged;
    }
  }
  return HistoryReader::Step::kEnd;
}

// Makes the buffer hold the file's bytes from offset on. False only when a read fails; at the
// file's end it returns true with fewer bytes, so callers must go by filled_.
bool HistoryBaseReader::bring(std::uint64_t offset, std::uint64_t bytes) {
  const std::uint64_t held = bufferOffset_ + filled_;
  if (offset >= bufferOffset_ && offset + bytes <= held) return true;
  // Onward: the run begins where the buffer's bytes end or among them (the bases come in the
  // file's order), so the buffer's last bytes are kept and the file is read on in large reads.
  // Elsewhere: the run alone is read.
  const bool onward = offset >= bufferOffset_ && offset <= held;
  // Less than the bytes asked for, or the test above would have returned. With 0 to 65536 held and
  // 1000 bytes wanted from 65000, 536 are kept and the next read starts at 65536.
  const std::size_t kept = onward ? static_cast<std::size_t>(held - offset) : 0;
  if (kept != 0) {
    // The two ranges may overlap, hence memmove. It needs the old bufferOffset_, so it comes
    // before that is changed.
    std::memmove(buffer_.data(), buffer_.data() + (offset - bufferOffset_), kept);
  }
  bufferOffset_ = offset;
  filled_ = kept;
  const auto needed = static_cast<std::size_t>(bytes);
  const std::size_t wanted = onward ? std::max(needed, kOnwardBytes) : needed;
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  // Stops once the run itself is there; what a read brings beyond it, up to wanted, serves later
  // groups.
  while (filled_ < needed) {
    const std::int64_t got =
        file_.readAt(bufferOffset_ + filled_, buffer_.data() + filled_, wanted - filled_);
    if (got < 0) {
      failure_ = static_cast<int>(-got);
      return false;
    }
    if (got == 0) break;  // the file is shorter than it was: its lines tell how
    filled_ += static_cast<std::size_t>(got);
  }
  return true;
}

// The quick path: lines are scanned where they stand in the buffer. position moves along with at,
// so that readOnSlowly can take over at the very line in hand, with no entry lost or added twice.
bool HistoryBaseReader::loadGroup(const HistoryIndex::Group& group, HistoryBaseTable& entries) {
  if (!bring(group.position.offset, group.bytes)) return false;
  const char* at = buffer_.data() + (group.position.offset - bufferOffset_);
  // Clipped to the bytes held, which are fewer than group.bytes when the file ended early.
  const char* const end =
      at + std::min<std::uint64_t>(group.bytes, bufferOffset_ + filled_ - group.position.offset);
  HistoryPosition position = group.position;
  HistoryLineFields fields;
  while (at != end) {
    const auto* lineEnd =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    // The length is taken before a carriage return is removed, so a line of 4096 bytes and a
    // carriage return also goes to the slow reader, which decides on it.
    if (lineEnd == nullptr || static_cast<std::size_t>(lineEnd - at) > kLongestHistoryLine) {
      return readOnSlowly(position, entries);
    }
    std::string_view line(at, static_cast<std::size_t>(lineEnd - at));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The problem's text is dropped here; the slow reader meets the line again and supplies the
    // damage.
    if (scanner_.scan(line, fields)) return readOnSlowly(position, entries);
    // Different bytes may still be the same key, with hex digits in the other case, so only the
    // unescaped key decides.
    if (!sameBytes(fields.baseKey, keyField_)) {
      unescaped_.clear();
      unescapeHistoryField(fields.baseKey, unescaped_);
      if (unescaped_ != baseKey_) return readOnSlowly(position, entries);
    }
    if (!fields.fileNameEscaped) {
      entries.add(fields.fileName, fields.firstListed, fields.lastListed);
    } else {
      unescaped_.clear();
      unescapeHistoryField(fields.fileName, unescaped_);
      entries.add(unescaped_, fields.firstListed, fields.lastListed);
    }
    position.offset += static_cast<std::uint64_t>(lineEnd + 1 - at);
    position.line += 1;
    at = lineEnd + 1;
  }
  return true;
}

// Reads with a HistoryReader from position until the file ends or a line of another base comes,
// which is not added. It is not bound by the group's length. False leaves either damage_ or
// failure_ set for load to report.
bool HistoryBaseReader::readOnSlowly(HistoryPosition position, HistoryBaseTable& entries) {
  HistoryReader reader(file_, position);
  HistoryEntry entry;
  while (true) {
    const auto step = reader.next(entry);
    if (step == HistoryReader::Step::kDamaged) damage_ = reader.damage();
    if (step == HistoryReader::Step::kFailed) failure_ = reader.failure();
    if (step == HistoryReader::Step::kDamaged || step == HistoryReader::Step::kFailed) {
      return false;
    }
    if (step == HistoryReader::Step::kEnd || entry.baseKey != baseKey_) return true;
    entries.add(entry.fileName, entry.firstListed, entry.lastListed);
  }
}

// Loads one base with a reader of its own, whose buffer is gone afterwards; for many bases, one
// HistoryBaseReader saves reads. entries is filled only after a full load, so it stays empty on
// damage or failure.
HistoryReader::Step loadHistoryBase(File& file, const HistoryIndex& index, std::string_view baseKey,
                                    HistoryBaseEntries& entries, HistoryDamage& damage,
                                    int& failure) {
  entries.clear();
  HistoryBaseReader reader(file, index);
  HistoryBaseTable table;
  // Summed over the key's groups from the index, so that the table can reserve its room before any
  // line is read.
  std::uint64_t held = 0;
  for (std::uint32_t group : index.groupsOf(baseKey))
    held += index.groups()[group].entries;
  table.reserve(static_cast<std::size_t>(held));
  const auto step = reader.load(baseKey, table);
  if (step == HistoryReader::Step::kDamaged) damage = reader.damage();
  if (step == HistoryReader::Step::kFailed) failure = reader.failure();
  if (step != HistoryReader::Step::kEnd) return step;
  entries.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i)
    entries.emplace(table.name(i), table.dates(i));
  return step;
}

}  // namespace veldir
