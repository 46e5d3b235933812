#include "names/board_names.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "names/board_name_rules.h"
#include "names/board_name_text.h"
#include "names/searched_folder.h"
#include "platform/file_result.h"
#include "platform/open_failure.h"
#include "platform/system_names.h"

namespace veldir {

namespace {

/// path followed by each of components (a board name's text), joined as joinInFolder joins them.
void appendComponents(std::string& path, std::string_view components) {
  forEachBoardComponent(components, [&](std::string_view component) {
    if (!path.empty() && !endsWithSystemSeparator(path)) path += '/';
    path.append(component);
  });
}

/// True for a component that ends in dots or blanks that the rule may drop.
bool endsInDots(std::string_view component) {
  return withoutTrailingDots(component).has_value();
}

}  // namespace

BoardNames::BoardNames(FileSystem& files, DriveFolders drives, const SteadyClock& steadyClock)
    : files_(files), drives_(std::move(drives)), steadyClock_(steadyClock) {}

BoardNames::Split BoardNames::split(std::string_view formed) const {
  Split name;
  std::string_view rest = formed;
  if (const std::optional<char> letter = driveLetterOf(formed)) {
    if (const std::optional<std::string>& folder = drives_.folderOf(*letter)) {
      name.root = *folder;
      name.driveVariable = letter;
      rest.remove_prefix(2);
    }
  }
  if (!name.driveVariable && !rest.empty() && isBoardSeparator(rest.front())) name.root = "/";
  std::size_t count = 0;
  forEachBoardComponent(rest, [&](std::string_view component) {
    name.last = component;
    ++count;
  });
  if (count > 0) {
    name.folderCount = count - 1;
    name.folders = rest.substr(0, static_cast<std::size_t>(name.last.data() - rest.data()));
  }
  name.trailingSeparator = !rest.empty() && isBoardSeparator(rest.back());
  return name;
}

const std::string& BoardNames::chainKey(std::string_view formed, const Split& name) {
  // The key depends on nothing but the text before the last component (which holds any drive
  // letter whole): names in the same folders written alike, one after the other, form it once.
  const std::string_view before =
      formed.substr(0, static_cast<std::size_t>(name.last.data() - formed.data()));
  if (!before.empty() && before == keyFormed_) return key_;
  keyFormed_.assign(before);
  key_.assign(name.root);
  appendComponents(key_, name.folders);
  return key_;
}

BoardNames::KeptFolder& BoardNames::readFolder(const std::string& folder) {
  KeptFolder kept;
  kept.stamp = files_.status(folderCallName(folder));
  kept.readAt = steadyClock_.nanoseconds();
  int error = 0;
  if (auto names = files_.listDirectory(folderCallName(folder), error)) {
    kept.listable = true;
    kept.index = FolderIndex(std::move(*names));
  } else if (failsForTheSystem(error)) {
    failOperation(error, kFolderReadSite);
  }
  ++folderReads_;
  return keptFolders_[folder] = std::move(kept);
}

bool BoardNames::mayHaveChanged(const KeptFolder& kept, const FileStatus& now) const {
  if (!kept.stamp) return true;
  const FileStatus& then = *kept.stamp;
  if (then.identity != now.identity || then.modified != now.modified ||
      then.changed != now.changed) {
    return true;
  }
  // The same times tell of no change, unless they were too recent (or ahead of the clock) at
  // the read to move with one: then the kept entries are trusted for a second.
  return then.changedLately &&
         steadyClock_.nanoseconds() - kept.readAt >= kUntrustedFolderNanoseconds;
}

BoardNames::KeptFolder& BoardNames::keptFolderOf(const std::string& folder) {
  if (auto it = keptFolders_.find(folder); it != keptFolders_.end()) return it->second;
  return readFolder(folder);
}

std::optional<ComponentMatch> BoardNames::lookup(const std::string& folder,
                                                 std::string_view component) {
  const auto find = [&](const KeptFolder& kept) {
    return kept.listable ? matchComponent(component, IndexedFolder(kept.index))
                         : matchComponent(component, SearchedFolder(files_, folder));
  };
  if (auto match = find(keptFolderOf(folder))) return match;
  // A miss: the folder is looked at once, and read again only when it may have changed.
  const std::optional<FileStatus> now = files_.status(folderCallName(folder));
  if (!now || !mayHaveChanged(keptFolders_.at(folder), *now)) return std::nullopt;
  return find(readFolder(folder));
}

BoardNames::Chain BoardNames::walkFolders(const Split& name, const std::string& key) {
  if (auto it = chains_.find(key); it != chains_.end()) return it->second;
  // A folder whose name ends in dots or blanks is looked up, whatever the system makes of it.
  bool plain = true;
  forEachBoardComponent(name.folders,
                        [&](std::string_view folder) { plain = plain && !endsInDots(folder); });
  Chain chain;
  if (name.folderCount == 0) {
    chain = {std::string(name.root), 0, true, std::nullopt};
  } else if (const auto status = plain ? files_.status(key) : std::nullopt;
             status && status->isFolder) {
    // Where the folders exist as formed, each matches itself: nothing need be read.
    chain = {key, name.folderCount, true, status->identity};
  } else {
    chain.folder = name.root;
    bool missed = false;
    forEachBoardComponent(name.folders, [&](std::string_view folder) {
      if (missed) return;
      const std::optional<ComponentMatch> match = lookup(chain.folder, folder);
      if (!match) {
        missed = true;
        return;
      }
      chain.folder = joinInFolder(chain.folder, match->entry);
      ++chain.resolved;
    });
    if (missed) return chain;  // not kept: the folder may yet appear
  }
  return chains_[key] = std::move(chain);
}

bool BoardNames::locateKnown(const Split& name, const std::string& key, Location& into) {
  if (endsInDots(name.last)) return false;
  const auto chain = chains_.find(key);
  if (chain == chains_.end()) return false;
  const std::string& folder = chain->second.folder;
  const auto kept = keptFolders_.find(folder);
  std::optional<ComponentMatch> match;
  if (kept == keptFolders_.end()) {
    if (!chain->second.asFormed) return false;
  } else {
    if (!kept->second.listable) return false;
    match = matchComponent(name.last, IndexedFolder(kept->second.index));
    if (!match) return false;  // a miss: the folder is to be looked at again
  }
  // join's name, put together in the room the location already has.
  into.path.assign(folder);
  if (!into.path.empty() && !endsWithSystemSeparator(into.path)) into.path += '/';
  into.path.append(match ? match->entry : name.last);
  if (name.trailingSeparator) into.path += '/';
  into.asFormed = kept == keptFolders_.end();
  return true;
}

bool BoardNames::locate(std::string_view formed, bool lookUpLast, Location& into) {
  if (formed.find('\0') != std::string_view::npos) return false;
  const Split name = split(formed);
  if (name.last.empty()) {
    into = Location{std::string(name.root), false};
    return true;
  }
  const std::string& key = chainKey(formed, name);
  if (!lookUpLast && locateKnown(name, key, into)) return true;
  const Chain chain = walkFolders(name, key);
  if (chain.resolved < name.folderCount) {
    // The folders from the one that missed on, and the last component, as formed.
    std::size_t index = 0;
    into = Location{chain.folder, false};
    forEachBoardComponent(name.folders, [&](std::string_view folder) {
      if (index++ >= chain.resolved) appendComponents(into.path, folder);
    });
    appendComponents(into.path, name.last);
    if (name.trailingSeparator) into.path += '/';
    return true;
  }
  if (chain.asFormed && !lookUpLast && !keptFolders_.contains(chain.folder) &&
      !endsInDots(name.last)) {
    into = Location{joinInFolder(chain.folder, name.last), true};
    if (name.trailingSeparator) into.path += '/';
    return true;
  }
  const std::optional<ComponentMatch> match = lookup(chain.folder, name.last);
  std::string path = joinInFolder(chain.folder, match ? match->entry : name.last);
  if (name.trailingSeparator) path += '/';
  into = Location{std::move(path), false};
  return true;
}

template <typename Probe>
const std::string* BoardNames::reach(std::string_view formed, Probe&& probe) {
  if (!locate(formed, false, located_)) return nullptr;
  // A name located as formed is tried as it stands: where that reaches the file, resolving it
  // would have given it back unchanged. Only one that reaches nothing is looked up in its folder.
  if (probe(located_.path, located_.asFormed) || !located_.asFormed) return &located_.path;
  Location lookedUp;
  std::string path = locate(formed, true, lookedUp) ? std::move(lookedUp.path) : std::string();
  if (path != located_.path) probe(path, false);
  located_.path = std::move(path);
  return &located_.path;
}

// The public calls take names as the board's data forms them and turn them into the file
// system's form once, on the way in (systemFormOf); everything below works on that form.

std::unique_ptr<File> BoardNames::openRecordFile(const std::string& formed, int& error) {
  std::unique_ptr<File> none;
  return openRecordFile(formed, none, error);
}

std::unique_ptr<File> BoardNames::openRecordFile(const std::string& formed,
                                                 std::unique_ptr<File>& kept, int& error) {
  std::unique_ptr<File> file;
  // An open that fails for a reason of the system (no descriptor left, no memory, an I/O error)
  // is the answer as it stands: the name looked up in its folder would tell nothing of the
  // board, and that read's own failure would stand in for this one.
  const std::string* reached =
      reach(systemFormIn(formed, formedBuffer_), [&](const std::string& path, bool) {
        // The kept file, where the name still reaches it; else the name as it stands now.
        if (kept) file = files_.reuseRecordFile(path, kept);
        if (file) return true;
        file = files_.openRecordFile(path, error);
        return file != nullptr || failsForTheSystem(error);
      });
  if (reached == nullptr) {
    error = ENOENT;
    return nullptr;
  }
  if (file) error = kFileOk;
  return file;
}

std::optional<FileIdentity> BoardNames::identify(const std::string& formed) {
  std::optional<FileIdentity> identity;
  reach(systemFormIn(formed, formedBuffer_), [&](const std::string& path, bool) {
    identity = files_.identify(path);
    return identity.has_value();
  });
  return identity;
}

std::optional<std::string> BoardNames::resolve(const std::string& formed) {
  // Only the name as formed is looked at; a name looked up is the answer as it stands.
  const std::string* reached = reach(
      systemFormIn(formed, formedBuffer_),
      [this](const std::string& path, bool asFormed) { return !asFormed || files_.exists(path); });
  if (reached == nullptr) return std::nullopt;
  return *reached;
}

std::optional<NameResolution> BoardNames::explain(const std::string& boardFormed) {
  const std::string formed = systemFormOf(boardFormed);
  const std::optional<std::string> path = resolve(boardFormed);
  if (!path) return std::nullopt;
  NameResolution resolution;
  resolution.path = *path;
  const Split name = split(formed);
  std::string folder(name.root);
  if (name.driveVariable) {
    const NameRule rule = drives_.isMachineDrive(*name.driveVariable) ? NameRule::kMachineDrive
                                                                      : NameRule::kDriveVariable;
    resolution.components.push_back(
        {std::string(1, formed[0]) + ":", rule, std::string(name.root), {}});
    const std::optional<FileStatus> status = files_.status(folderCallName(folder));
    if (!status || !status->isFolder) {
      resolution.miss = status ? NameMiss::kNotFolder : NameMiss::kMissing;
      resolution.missing = resolution.components.back().formed;
      return resolution;
    }
  }
  std::vector<std::string_view> components;
  forEachBoardComponent(name.folders, [&](std::string_view c) { components.push_back(c); });
  if (!name.last.empty()) components.push_back(name.last);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    if (i > 0) {
      const std::optional<FileStatus> status = files_.status(folderCallName(folder));
      if (status && !status->isFolder) {
        resolution.miss = NameMiss::kNotFolder;
        resolution.missing = components[i - 1];
        return resolution;
      }
    }
    const std::optional<ComponentMatch> match = lookup(folder, component);
    if (!match) {
      resolution.miss = NameMiss::kMissing;
      resolution.missing = component;
      return resolution;
    }
    ComponentResolution resolved{
        std::string(component), match->rule, std::string(match->entry), {}};
    if (match->byCase) {
      // Every entry equal to it but for case, where there are several: the lookup kept the
      // entries it found the entry in.
      const std::vector<std::string_view> twins =
          keptFolderOf(folder).index.caseMatches(match->entry);
      if (twins.size() > 1) resolved.caseMatches.assign(twins.begin(), twins.end());
    }
    const bool driveLetter = i == 0 && !name.driveVariable && name.root.empty() &&
                             component.size() == 2 && driveLetterOf(component);
    if (driveLetter && resolved.rule != NameRule::kShortForm)
      resolved.rule = NameRule::kDriveFolder;
    folder = joinInFolder(folder, resolved.entry);
    resolution.components.push_back(std::move(resolved));
  }
  return resolution;
}

}  // namespace veldir
