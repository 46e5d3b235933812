#include "names/list_file_reach.h"

#include "names/board_name_rules.h"
#include "names/board_name_text.h"
#include "names/searched_folder.h"
#include "platform/system_names.h"

namespace veldir {

std::optional<std::string> ListFileReach::folderOfLast(const std::string& boardFormed) {
  const std::string_view formed = systemFormIn(boardFormed, formedBuffer_);
  if (formed.find('\0') != std::string_view::npos) return std::nullopt;
  const BoardNames::Split name = names_.split(formed);
  if (name.last.empty() || name.trailingSeparator) return std::nullopt;
  // Names in the same folders, one after the other, find their chain at once; only resolved
  // chains are kept.
  const std::string& key = names_.chainKey(formed, name);
  auto chain = names_.chains_.find(key);
  if (chain == names_.chains_.end()) {
    if (names_.walkFolders(name, key).resolved < name.folderCount) return std::nullopt;
    chain = names_.chains_.find(key);
  }
  return folderCallName(chain->second.folder);
}

bool ListFileReach::wouldResolveTo(const std::string& boardFormed, const FileIdentity& folder,
                                   std::string_view leaf) {
  const std::string_view formed = systemFormIn(boardFormed, formedBuffer_);
  if (formed.find('\0') != std::string_view::npos) return false;
  const BoardNames::Split name = names_.split(formed);
  if (name.last.empty()) return false;
  // The rule over a folder that holds the entry alone: most names fold to something else and
  // cannot reach it, whatever the folder holds; one that is the entry as it stands reaches it
  // (the rule's first step), and needs no listing.
  const std::optional<ComponentMatch> alone =
      matchComponent(name.last, IndexedFolder::holdingOnly(leaf));
  if (!alone) return false;
  const std::string& key = names_.chainKey(formed, name);
  const BoardNames::Chain chain = names_.walkFolders(name, key);
  if (chain.resolved < name.folderCount) return false;
  BoardNames::Chain& kept = names_.chains_.at(key);
  if (!kept.identity) {
    const std::optional<FileStatus> status = names_.files_.status(folderCallName(chain.folder));
    kept.identity = status ? std::optional<FileIdentity>(status->identity) : std::nullopt;
  }
  if (*kept.identity != folder) return false;
  if (alone->rule == NameRule::kExact) return true;
  const BoardNames::KeptFolder& listing = names_.keptFolderOf(chain.folder);
  const std::optional<ComponentMatch> match =
      listing.listable
          ? matchComponent(name.last, IndexedFolder(listing.index, leaf))
          : matchComponent(name.last, SearchedFolder(names_.files_, chain.folder, leaf));
  return match && sameSystemEntry(match->entry, leaf);
}

}  // namespace veldir
