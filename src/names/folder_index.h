#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// A folder's entry names, kept for lookups by name with or without regard to ASCII letter
/// case in constant time. The names lie end to end in one block, each after its length, in
/// groups: the names equal but for case (ASCII letters folded to upper case) side by side, in byte
/// order. A hash table of the folded names leads to a name's group, where the name itself is
/// looked for first and its case matches follow. About 20 bytes an entry for a board's data
/// folder (names of 8.3 form).
class FolderIndex {
 public:
  FolderIndex() = default;
  /// Indexes the names of a folder's entries (let go of once their block is made).
  explicit FolderIndex(std::vector<std::string> names);

  bool contains(std::string_view name) const;
  /// The entries equal to name ignoring ASCII case, in byte order (name itself among them when
  /// it is an entry).
  std::vector<std::string_view> caseMatches(std::string_view name) const;
  /// The entry name finds: itself, else the first of its case matches; none when there is none.
  std::optional<std::string_view> find(std::string_view name) const;
  std::size_t size() const { return count_; }
  /// The bytes this index holds on the heap.
  std::size_t heapBytes() const;

 private:
  /// The names of one group: those that start from first up to end in the block.
  struct CaseGroup {
    std::size_t first = 0;
    std::size_t end = 0;
  };
  /// The name whose length starts at offset in the block; offset is moved past it.
  std::string_view nameAt(std::size_t& offset) const;
  /// Puts name at the block's end; returns where it starts.
  std::uint32_t append(std::string_view name);
  /// The slot of name's group, or the free slot where it would go.
  std::uint32_t& slotFor(std::string_view name);
  /// The group of the names equal to name but for case; an empty one when there is none.
  CaseGroup caseGroupOf(std::string_view name) const;
  /// Builds the block and the slots again, from the block in the order the entries were read, for
  /// names of which some are equal but for case.
  void buildWithCaseTwins();

  std::string names_;
  std::size_t count_ = 0;
  /// Some names are equal but for case (buildWithCaseTwins made the block); while none are,
  /// every group is one name and its end needs no comparison.
  bool hasCaseTwins_ = false;
  /// Open addressing, linear probing: 0 for a free slot, else 1 + where the first name of a group
  /// starts in names_.
  std::vector<std::uint32_t> slots_;
};

}  // namespace veldir
