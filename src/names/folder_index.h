#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// A folder's entry names, kept for lookups by name with or without regard to ASCII letter
/// case in constant time. The names lie end to end in one block in runs: the names equal but for
/// case (ASCII letters folded to upper case) side by side, in byte order. A hash table of the
/// folded names leads to a name's run, where the name itself is looked for first and its case
/// matches follow.
class FolderIndex {
 public:
  FolderIndex() = default;
  explicit FolderIndex(const std::vector<std::string>& names);

  bool contains(std::string_view name) const;
  /// The entries equal to name ignoring ASCII case, in byte order (name itself among them when
  /// it is an entry).
  std::vector<std::string_view> caseMatches(std::string_view name) const;
  /// The entry name finds: itself, else the first of its case matches; none when there is none.
  std::optional<std::string_view> find(std::string_view name) const;
  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  /// The bytes this index holds on the heap.
  std::size_t heapBytes() const;

 private:
  /// The names of one run: [first, end) in the block's order.
  struct Run {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
  };
  std::string_view nameAt(std::uint32_t i) const {
    return {names_.data() + starts_[i], starts_[i + 1] - starts_[i]};
  }
  /// The run of the names equal to name but for case; an empty one when there is none.
  Run runOf(std::string_view name) const;

  std::string names_;
  std::vector<std::uint32_t> starts_;  // where each name starts in names_, then names_'s size
  /// Open addressing, linear probing: 0 for a free slot, else 1 + the first name of a run.
  std::vector<std::uint32_t> slots_;
};

}  // namespace veldir
