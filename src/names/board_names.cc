#include "names/board_names.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "names/board_name_rules.h"
#include "names/board_name_text.h"
#include "platform/file_result.h"
#include "platform/open_failure.h"
#include "platform/system_names.h"

namespace veldir {

namespace {

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && !endsWithSystemSeparator(path)) path += '/';
  path.append(name);
  return path;
}

/// The name to give the file system for a folder ("" is the current directory).
std::string callName(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

/// folder followed by the components from `from` on, as formed, and "/" where the formed name
/// ended with a separator.
std::string withRest(std::string folder, const std::vector<std::string>& components,
                     std::size_t from, bool trailingSeparator) {
  for (std::size_t i = from; i < components.size(); ++i)
    folder = join(folder, components[i]);
  if (!components.empty() && trailingSeparator) folder += '/';
  return folder;
}

/// The first in byte order of the entries equal to name but for case, with `extra` counted as
/// an entry; none when there is none.
std::optional<std::string> firstCaseMatch(const FolderIndex& index, std::string_view name,
                                          std::string_view extra) {
  std::optional<std::string> first;
  const std::vector<std::string_view> matches = index.caseMatches(name);
  if (!matches.empty()) first = std::string(matches.front());
  if (equalIgnoringAsciiCase(extra, name) && (!first || extra < *first)) first = std::string(extra);
  return first;
}

/// True for a component that ends in dots or blanks that the rule may drop.
bool endsInDots(std::string_view component) {
  return withoutTrailingDots(component).has_value();
}

/// True when a form of component that the rule may try (itself, without its trailing dots, the
/// 8.3 form of either) equals leaf but for case: only then can it reach leaf.
bool mayReach(std::string_view component, std::string_view leaf) {
  const auto equal = [&](std::string_view form) {
    return equalIgnoringAsciiCase(form, leaf) || sameSystemEntry(form, leaf);
  };
  const auto formOrCut = [&](std::string_view form) {
    const std::optional<std::string> cut = shortFormOf(form);
    return equal(form) || (cut && equal(*cut));
  };
  const std::optional<std::string> trimmed = withoutTrailingDots(component);
  return formOrCut(component) || (trimmed && formOrCut(*trimmed));
}

/// The entry that name finds in index as it stands, by case or by its 8.3 form, with `extra`
/// counted as an entry; a name reaches extra as it stands where the system would open it so.
std::optional<std::string> pickWith(const FolderIndex& index, std::string_view name,
                                    std::string_view extra) {
  if (sameSystemEntry(name, extra)) return std::string(extra);
  if (index.contains(name)) return std::string(name);
  if (std::optional<std::string> first = firstCaseMatch(index, name, extra)) return first;
  const std::optional<std::string> cut = shortFormOf(name);
  if (!cut) return std::nullopt;
  if (sameSystemEntry(*cut, extra)) return std::string(extra);
  if (index.contains(*cut)) return cut;
  return firstCaseMatch(index, *cut, extra);
}

/// The entry a lookup of component finds in index with `extra` counted as an entry, in the
/// lookup's order: as it stands, without its trailing dots, then by case and by 8.3.
std::optional<std::string> lookupWith(const FolderIndex& index, std::string_view component,
                                      std::string_view extra) {
  if (sameSystemEntry(component, extra)) return std::string(extra);
  if (index.contains(component)) return std::string(component);
  if (const std::optional<std::string> trimmed = withoutTrailingDots(component)) {
    if (std::optional<std::string> entry = pickWith(index, *trimmed, extra)) return entry;
  }
  return pickWith(index, component, extra);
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
  if (!name.driveVariable && !rest.empty() && isBoardSeparator(rest.front())) {
    name.root.push_back('/');  // empty until here
  }
  name.components = splitBoardComponents(rest);
  name.trailingSeparator = !rest.empty() && isBoardSeparator(rest.back());
  return name;
}

BoardNames::Kept& BoardNames::list(const std::string& folder) {
  Kept kept;
  kept.stamp = files_.status(callName(folder));
  kept.listedAt = steadyClock_.nanoseconds();
  int error = 0;
  if (auto names = files_.listDirectory(callName(folder), error)) {
    kept.listable = true;
    kept.index = FolderIndex(std::move(*names));
  } else if (failsForTheSystem(error)) {
    failOperation(error, kFolderListingSite);
  }
  ++listings_;
  return kept_[folder] = std::move(kept);
}

bool BoardNames::mayHaveChanged(const Kept& kept, const FileStatus& now) const {
  if (!kept.stamp) return true;
  const FileStatus& then = *kept.stamp;
  if (then.identity != now.identity || then.modified != now.modified ||
      then.changed != now.changed) {
    return true;
  }
  // The same times tell of no change, unless they were too recent (or ahead of the clock) at
  // the listing to move with one: then the listing is trusted for a second.
  return then.changedLately &&
         steadyClock_.nanoseconds() - kept.listedAt >= kUntrustedListingNanoseconds;
}

BoardNames::Kept& BoardNames::keep(const std::string& folder) {
  if (auto it = kept_.find(folder); it != kept_.end()) return it->second;
  return list(folder);
}

std::optional<BoardNames::Match> BoardNames::matchIn(const FolderIndex& index,
                                                     std::string_view name) {
  const auto matchOf = [&](std::string_view form, NameRule rule) -> std::optional<Match> {
    if (index.contains(form)) return Match{std::string(form), rule, {}};
    const std::vector<std::string_view> matches = index.caseMatches(form);
    if (matches.empty()) return std::nullopt;
    Match match{std::string(matches.front()), rule, {}};
    if (matches.size() > 1) match.caseMatches.assign(matches.begin(), matches.end());
    return match;
  };
  if (index.contains(name)) return Match{std::string(name), NameRule::kExact, {}};
  if (auto match = matchOf(name, NameRule::kLetterCase)) return match;
  if (const std::optional<std::string> cut = shortFormOf(name)) {
    return matchOf(*cut, NameRule::kShortForm);
  }
  return std::nullopt;
}

std::optional<BoardNames::Match> BoardNames::lookup(const std::string& folder,
                                                    const std::string& component) {
  const std::optional<std::string> trimmed = withoutTrailingDots(component);
  const auto find = [&](const Kept& kept) -> std::optional<Match> {
    if (!kept.listable) {
      // A folder that may be searched but not read: only names as they stand can be found, the
      // component's, else the one without its trailing dots.
      if (files_.exists(join(folder, component))) return Match{component, NameRule::kExact, {}};
      if (trimmed && files_.exists(join(folder, *trimmed)))
        return Match{*trimmed, NameRule::kTrailingDots, {}};
      return std::nullopt;
    }
    if (kept.index.contains(component)) return Match{component, NameRule::kExact, {}};
    // No entry of that very name: the dots and blanks at its end are dropped, as the board's
    // platform drops them, and the rule goes on with the rest.
    if (trimmed) {
      if (std::optional<Match> match = matchIn(kept.index, *trimmed)) {
        match->rule = NameRule::kTrailingDots;
        return match;
      }
    }
    return matchIn(kept.index, component);
  };
  if (auto match = find(keep(folder))) return match;
  // A miss: the folder is looked at once, and listed again only when it may have changed.
  const std::optional<FileStatus> now = files_.status(callName(folder));
  if (!now || !mayHaveChanged(kept_.at(folder), *now)) return std::nullopt;
  return find(list(folder));
}

BoardNames::Chain BoardNames::walkFolders(const Split& name, std::size_t count) {
  const std::vector<std::string> folders(name.components.begin(),
                                         name.components.begin() + static_cast<long>(count));
  const std::string asFormed = withRest(name.root, folders, 0, false);
  if (auto it = chains_.find(asFormed); it != chains_.end()) return it->second;
  // A folder whose name ends in dots or blanks is looked up, whatever the system makes of it.
  const bool plain = std::none_of(folders.begin(), folders.end(), endsInDots);
  Chain chain;
  if (count == 0) {
    chain = {name.root, 0, true, std::nullopt};
  } else if (const auto status = plain ? files_.status(asFormed) : std::nullopt;
             status && status->isFolder) {
    // Where the folders exist as formed, each matches itself: nothing need be listed.
    chain = {asFormed, count, true, status->identity};
  } else {
    chain.folder = name.root;
    for (; chain.resolved < count; ++chain.resolved) {
      const std::optional<Match> match = lookup(chain.folder, folders[chain.resolved]);
      if (!match) return chain;  // not kept: the folder may yet appear
      chain.folder = join(chain.folder, match->entry);
    }
  }
  return chains_[asFormed] = std::move(chain);
}

bool BoardNames::splitLast(std::string_view formed, std::string_view& last,
                           bool& trailingSeparator) {
  // The last component, found from the end: the separators after it skipped.
  std::size_t lastEnd = formed.size();
  while (lastEnd > 0 && isBoardSeparator(formed[lastEnd - 1]))
    --lastEnd;
  std::size_t lastStart = lastEnd;
  while (lastStart > 0 && !isBoardSeparator(formed[lastStart - 1]))
    --lastStart;
  // The folders' key depends on nothing but the text before the last component, where a
  // separator ends that text (so that it holds any drive letter whole): names in the same
  // folders written alike, one after the other, form it once.
  const std::string_view foldersFormed = formed.substr(0, lastStart);
  if (lastStart > 0 && foldersFormed == foldersFormed_) {
    last = formed.substr(lastStart, lastEnd - lastStart);
    trailingSeparator = lastEnd < formed.size();
    return true;
  }
  foldersFormed_.assign(foldersFormed);
  std::string& folders = foldersBuffer_;
  std::string_view rest = formed;
  folders.clear();
  const std::optional<char> letter = driveLetterOf(formed);
  const std::optional<std::string>* drive = letter ? &drives_.folderOf(*letter) : nullptr;
  if (drive && drive->has_value()) {
    folders = **drive;
    rest.remove_prefix(2);
  } else if (!rest.empty() && isBoardSeparator(rest.front())) {
    folders.push_back('/');
  }
  trailingSeparator = !rest.empty() && isBoardSeparator(rest.back());
  last = {};
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !isBoardSeparator(rest[i])) continue;
    if (i > start) {
      if (!last.empty()) {
        if (!folders.empty() && folders.back() != '/') folders.push_back('/');
        folders.append(last);
      }
      last = rest.substr(start, i - start);
    }
    start = i + 1;
  }
  return !last.empty();
}

bool BoardNames::locateKnown(std::string_view formed, Location& into) {
  std::string_view last;
  bool trailingSeparator = false;
  if (!splitLast(formed, last, trailingSeparator) || endsInDots(last)) return false;
  const auto chain = chains_.find(foldersBuffer_);
  if (chain == chains_.end()) return false;
  const std::string& folder = chain->second.folder;
  const auto kept = kept_.find(folder);
  std::optional<std::string_view> entry;
  std::optional<std::string> cut;
  if (kept == kept_.end()) {
    if (!chain->second.asFormed) return false;
  } else {
    if (!kept->second.listable) return false;
    entry = kept->second.index.find(last);
    if (!entry && (cut = shortFormOf(last))) entry = kept->second.index.find(*cut);
    if (!entry) return false;  // a miss: the folder is to be looked at again
  }
  // join's name, put together in the room the location already has.
  into.path.assign(folder);
  if (!into.path.empty() && !endsWithSystemSeparator(into.path)) into.path += '/';
  into.path.append(entry ? *entry : last);
  if (trailingSeparator) into.path += '/';
  into.asFormed = kept == kept_.end();
  return true;
}

bool BoardNames::locate(std::string_view formed, bool listLast, Location& into) {
  if (formed.find('\0') != std::string_view::npos) return false;
  if (!listLast && locateKnown(formed, into)) return true;
  const Split name = split(formed);
  const std::vector<std::string>& components = name.components;
  if (components.empty()) {
    into = Location{name.root, false};
    return true;
  }
  const std::size_t folders = components.size() - 1;
  const Chain chain = walkFolders(name, folders);
  if (chain.resolved < folders) {
    into = Location{withRest(chain.folder, components, chain.resolved, name.trailingSeparator)};
    return true;
  }
  const std::string& last = components.back();
  if (chain.asFormed && !listLast && !kept_.contains(chain.folder) && !endsInDots(last)) {
    into = Location{withRest(chain.folder, components, folders, name.trailingSeparator), true};
    return true;
  }
  const std::optional<Match> match = lookup(chain.folder, last);
  std::string path = join(chain.folder, match ? match->entry : last);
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
  Location listed;
  std::string path = locate(formed, true, listed) ? std::move(listed.path) : std::string();
  if (path != located_.path) probe(path, false);
  located_.path = std::move(path);
  return &located_.path;
}

// The public calls take names as the board's data forms them and turn them into the file
// system's form once, on the way in (systemFormOf); everything below works on that form.

std::unique_ptr<File> BoardNames::openRecordFile(const std::string& formed, int& error) {
  std::unique_ptr<File> file;
  // An open that fails for a reason of the system (no descriptor left, no memory, an I/O error)
  // is the answer as it stands: the name looked up in its folder would tell nothing of the
  // board, and that listing's own failure would stand in for this one.
  const std::string* reached =
      reach(systemFormIn(formed, formedBuffer_), [&](const std::string& path, bool) {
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
  std::string folder = name.root;
  if (name.driveVariable) {
    const NameRule rule = drives_.isMachineDrive(*name.driveVariable) ? NameRule::kMachineDrive
                                                                      : NameRule::kDriveVariable;
    resolution.components.push_back({std::string(1, formed[0]) + ":", rule, name.root, {}});
    const std::optional<FileStatus> status = files_.status(callName(folder));
    if (!status || !status->isFolder) {
      resolution.miss = status ? NameMiss::kNotFolder : NameMiss::kMissing;
      resolution.missing = resolution.components.back().formed;
      return resolution;
    }
  }
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const std::string& component = name.components[i];
    if (i > 0) {
      const std::optional<FileStatus> status = files_.status(callName(folder));
      if (status && !status->isFolder) {
        resolution.miss = NameMiss::kNotFolder;
        resolution.missing = name.components[i - 1];
        return resolution;
      }
    }
    std::optional<Match> match = lookup(folder, component);
    if (!match) {
      resolution.miss = NameMiss::kMissing;
      resolution.missing = component;
      return resolution;
    }
    NameRule rule = match->rule;
    const bool driveLetter = i == 0 && !name.driveVariable && name.root.empty() &&
                             component.size() == 2 && driveLetterOf(component);
    if (driveLetter && rule != NameRule::kShortForm) rule = NameRule::kDriveFolder;
    folder = join(folder, match->entry);
    resolution.components.push_back(
        {component, rule, std::move(match->entry), std::move(match->caseMatches)});
  }
  return resolution;
}

std::optional<std::string> BoardNames::folderOfLast(const std::string& boardFormed) {
  const std::string_view formed = systemFormIn(boardFormed, formedBuffer_);
  if (formed.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view last;
  bool trailingSeparator = false;
  if (!splitLast(formed, last, trailingSeparator) || trailingSeparator) return std::nullopt;
  // Names in the same folders, one after the other, find their chain at once; only resolved
  // chains are kept.
  auto chain = chains_.find(foldersBuffer_);
  if (chain == chains_.end()) {
    const Split name = split(formed);
    if (name.components.empty()) return std::nullopt;
    const std::size_t folders = name.components.size() - 1;
    if (walkFolders(name, folders).resolved < folders) return std::nullopt;
    chain = chains_.find(withRest(
        name.root, std::vector<std::string>(name.components.begin(), name.components.end() - 1), 0,
        false));
    if (chain == chains_.end()) return std::nullopt;
  }
  return callName(chain->second.folder);
}

bool BoardNames::wouldResolveTo(const std::string& boardFormed, const FileIdentity& folder,
                                std::string_view leaf) {
  const std::string_view formed = systemFormIn(boardFormed, formedBuffer_);
  if (formed.find('\0') != std::string_view::npos) return false;
  // Most names fold to something else: they cannot reach the entry, whatever the folder holds.
  // That is told from the last component alone, before the name is split.
  std::string_view lastFormed;
  bool trailingSeparator = false;
  if (!splitLast(formed, lastFormed, trailingSeparator)) return false;
  if (!mayReach(lastFormed, leaf)) return false;
  const Split name = split(formed);
  const std::string& last = name.components.back();
  const std::size_t folders = name.components.size() - 1;
  const Chain chain = walkFolders(name, folders);
  if (chain.resolved < folders) return false;
  Chain& kept = chains_[withRest(
      name.root, std::vector<std::string>(name.components.begin(), name.components.end() - 1), 0,
      false)];
  if (!kept.identity) {
    const std::optional<FileStatus> status = files_.status(callName(chain.folder));
    kept.identity = status ? std::optional<FileIdentity>(status->identity) : std::nullopt;
  }
  if (*kept.identity != folder) return false;
  if (sameSystemEntry(last, leaf)) return true;
  const Kept& listing = keep(chain.folder);
  if (!listing.listable) {
    // Only names as they stand are found there: the name itself, else without its dots.
    const std::optional<std::string> trimmed = withoutTrailingDots(last);
    return trimmed && sameSystemEntry(*trimmed, leaf) && !files_.exists(join(chain.folder, last));
  }
  const std::optional<std::string> entry = lookupWith(listing.index, last, leaf);
  return entry && sameSystemEntry(*entry, leaf);
}

}  // namespace veldir
