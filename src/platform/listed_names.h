#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// A folder's entry names as a listing reads them, kept end to end (each after a two-byte
/// length) in blocks that are never moved, until the listing knows how many there are; then
/// given as the listing's vector, made at its exact size and in byte order. A listing of a
/// board's data folder so holds about 14 bytes a name while it reads, and never two vectors of
/// 32 bytes a name at once, as a vector grown by doubling holds while it is copied over.
class ListedNames {
 public:
  /// Keeps name (at most 65535 bytes, as every system's names are).
  void add(std::string_view name);
  std::size_t size() const { return count_; }
  /// The names kept, in byte order, in a vector of exactly their number; each block is let go
  /// as soon as its names are in it. Leaves none kept.
  std::vector<std::string> takeSorted();

 private:
  static constexpr std::size_t kBlockBytes = 16 * 1024;

  std::vector<std::string> blocks_;
  std::size_t count_ = 0;
};

}  // namespace veldir
