/*
 * Packs names into shared blocks as add gets them, and takeSorted walks the blocks by their length
 * bytes to fill one vector, which it then sorts.
 */
#include "platform/listed_names.h"

#include <algorithm>
#include <utility>

namespace veldir {

void ListedNames::add(std::string_view name) {
  const std::size_t length = std::min<std::size_t>(name.size(), 0xFFFF);
  const std::size_t room = 2 + length;
  // A name goes in only if the spare capacity holds it, so an append never reallocates a block. A
  // 40000-byte name asks for a block of 40002.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < room) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, room));
  }
  std::string& block = blocks_.back();
  // Low byte first, as takeSorted reads it: 300 is kept as 44, 1.
  block += static_cast<char>(length & 0xFF);
  block += static_cast<char>(length >> 8);
  block.append(name.data(), length);
  ++count_;
}

std::vector<std::string> ListedNames::takeSorted() {
  std::vector<std::string> names;
  names.reserve(count_);
  for (std::string& block : blocks_) {
    for (std::size_t at = 0; at < block.size();) {
      const std::size_t length = static_cast<unsigned char>(block[at]) |
                                 (std::size_t{static_cast<unsigned char>(block[at + 1])} << 8);
      names.emplace_back(block, at + 2, length);
      at += 2 + length;
    }
    // The swap frees the block's memory now; clear() on it could keep the capacity.
    std::string().swap(block);
  }
  blocks_.clear();
  count_ = 0;
  std::sort(names.begin(), names.end());  // std::string orders by unsigned byte value
  return names;
}

}  // namespace veldir
