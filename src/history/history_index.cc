#include "history/history_index.h"

#include <algorithm>

namespace veldir {

HistoryReader::Step HistoryIndex::build(File& file, HistoryDamage& damage, int& failure) {
  groups_.clear();
  byKey_.clear();
  entries_ = 0;
  HistoryReader reader(file);
  HistoryEntry entry;
  while (true) {
    const auto step = reader.next(entry);
    if (step == HistoryReader::Step::kDamaged) damage = reader.damage();
    if (step == HistoryReader::Step::kFailed) failure = reader.failure();
    if (step != HistoryReader::Step::kEntry) return step;
    entries_ += 1;
    if (groups_.empty() || groups_.back().baseKey != entry.baseKey) {
      byKey_[entry.baseKey].push_back(groups_.size());
      groups_.push_back(Group{entry.baseKey, reader.position()});
    }
  }
}

std::vector<HistoryPosition> HistoryIndex::positionsOf(std::string_view baseKey) const {
  std::vector<HistoryPosition> positions;
  const auto found = byKey_.find(std::string(baseKey));
  if (found == byKey_.end()) return positions;
  for (std::size_t group : found->second)
    positions.push_back(groups_[group].position);
  return positions;
}

HistoryReader::Step loadHistoryBase(File& file, const HistoryIndex& index, std::string_view baseKey,
                                    HistoryBaseEntries& entries, HistoryDamage& damage,
                                    int& failure) {
  entries.clear();
  for (const HistoryPosition& position : index.positionsOf(baseKey)) {
    HistoryReader reader(file, position);
    HistoryEntry entry;
    while (true) {
      const auto step = reader.next(entry);
      if (step == HistoryReader::Step::kDamaged) damage = reader.damage();
      if (step == HistoryReader::Step::kFailed) failure = reader.failure();
      if (step == HistoryReader::Step::kDamaged || step == HistoryReader::Step::kFailed) {
        return step;
      }
      if (step == HistoryReader::Step::kEnd || entry.baseKey != baseKey) break;
      const auto [at, added] = entries.try_emplace(
          std::move(entry.fileName), HistoryDates{entry.firstListed, entry.lastListed, false});
      if (!added) {
        at->second.firstListed = std::min(at->second.firstListed, entry.firstListed);
        at->second.lastListed = std::max(at->second.lastListed, entry.lastListed);
      }
    }
  }
  return HistoryReader::Step::kEnd;
}

}  // namespace veldir
