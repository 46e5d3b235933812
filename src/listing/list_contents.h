#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// The bases the writing pass is to list, as the counting pass found them (a visible base whose
/// directory file opened and holds entries): what the web page's contents show before the
/// bases. One small record a base, its number, its entry count and where its name lies in one
/// shared text; never an entry.
class ListContents {
 public:
  struct Base {
    std::int64_t number = 0;
    std::int32_t count = 0;
    /// Without its colour codes.
    std::string_view name;
  };

  /// Adds the base numbered number, whose name without colour codes is name.
  void add(std::int64_t number, std::string_view name, std::int32_t count);

  std::size_t size() const { return bases_.size(); }
  Base operator[](std::size_t i) const;
  /// The entries of all the bases.
  std::int64_t total() const { return total_; }

 private:
  struct Kept {
    std::int64_t number;
    std::int32_t count;
    std::size_t nameEnd;  // where the name ends in names_; it starts where the one before ends
  };
  std::vector<Kept> bases_;
  std::string names_;
  std::int64_t total_ = 0;
};

}  // namespace veldir
