#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// A folder's entry names, kept for lookups by name with or without regard to ASCII letter
/// case at O(log n) each. The names lie end to end in one block, indexed in the order of their
/// folded form (ASCII letters upper case) and, among names equal but for case, in byte order,
/// so that the case matches of a name are one run of the index.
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
  std::size_t size() const { return index_.size(); }
  /// The bytes this index holds on the heap.
  std::size_t heapBytes() const;

 private:
  struct Slot {
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::string_view nameAt(Slot slot) const { return {names_.data() + slot.offset, slot.size}; }
  /// The first slot whose name does not fold below name's fold.
  std::vector<Slot>::const_iterator firstFoldedAtLeast(std::string_view name) const;

  std::string names_;
  std::vector<Slot> index_;
};

}  // namespace veldir
