#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "names/board_names.h"
#include "platform/file_system.h"

namespace veldir {

/// What the list file guard asks of the board's names and nothing else asks: whether a name
/// would reach an entry that is not made yet, and which folder a name lies in. Asked over the
/// run's resolver (its kept folders and chains), so that the guard's look at the board's names
/// lists no folder the run would not list anyway, and finds each as the run will.
class ListFileReach {
 public:
  explicit ListFileReach(BoardNames& names) : names_(names) {}

  /// True when formed would resolve to the entry `leaf` of the folder `folder`, were that entry
  /// there, whether it is or not: a file created under that name would be read as this name.
  /// An entry is named as the system takes names (sameSystemEntry): on Windows, a leaf equal to
  /// what the name finds but for letter case is that very entry.
  bool wouldResolveTo(const std::string& formed, const FileIdentity& folder, std::string_view leaf);

  /// The folder that a formed name's last component lies in, as the file system is given it,
  /// found the way BoardNames::identify finds it; none where the name's folders do not resolve,
  /// or it ends in a separator.
  std::optional<std::string> folderOfLast(const std::string& formed);

 private:
  BoardNames& names_;
  /// The name in the file system's form, where that is not the board's bytes; kept from name to
  /// name so that a name costs no allocation once it has room for it.
  std::string formedBuffer_;
};

}  // namespace veldir
