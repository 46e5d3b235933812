#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/call_site_table.h"
#include "base/run_end.h"
#include "names/board_name_rules.h"
#include "names/drive_folders.h"
#include "names/folder_index.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"

namespace veldir {

/// Where the runtime failure report places a read of a folder's entries that failed for a reason
/// of the system, in the file services.
inline constexpr CallSite kFolderReadSite{0x0001, 0x0B20};
/// The resolver's sites, with what each names for the sysop.
inline constexpr std::array<NamedCallSite, 1> kNameSites{
    {{kFolderReadSite, "the listing of a folder that a board name passes through"}}};

/// Where a board name stops resolving.
enum class NameMiss { kNone, kMissing, kNotFolder };

/// One component of a board name and what it resolved to.
struct ComponentResolution {
  std::string formed;
  NameRule rule = NameRule::kExact;
  /// The entry it reached; for a drive variable, the folder the variable names (for the
  /// machine's drive, its root).
  std::string entry;
  /// Where several entries were equal to it (or to its 8.3 form) but for case, all of them in
  /// byte order; entry is the one chosen. Empty otherwise.
  std::vector<std::string> caseMatches;
};

/// A board name resolved component by component, for reports.
struct NameResolution {
  /// The components that resolved, in order (a drive letter first where it is one).
  std::vector<ComponentResolution> components;
  NameMiss miss = NameMiss::kNone;
  /// The first component that is missing or not a folder, as formed, when miss says so.
  std::string missing;
  /// The name to open: what resolved, then the rest as formed.
  std::string path;
};

/// Resolves the names formed from the board's data the way the board's DOS-style platform does
/// (board_name_rules.h): "\" separates as "/" does, empty components are skipped, a leading drive
/// letter stands for the folder its VELDIR_DRIVE_ variable names, and each component matches the
/// entry of that name, else (for one that ends in dots or blanks) the same rule on it without
/// them, else the first in byte order equal to it ignoring ASCII case, else its 8.3 form. A name
/// that matches nothing resolves to the rest as formed, so that opening it fails as for a missing
/// file. A folder that is missing or may not be read finds its entries by their exact names
/// only; one whose entries cannot be read for a reason of the system (failsForTheSystem) ends
/// the run with that failure at kFolderReadSite, since every name that only its entries could
/// find would otherwise be taken for a missing file.
///
/// One per run, shared by everything that opens the board's files, so that each folder a name
/// passes through has its entries read at most once while it is unchanged: they are kept,
/// indexed by folded name. A lookup that misses in a kept folder looks at the folder (one status
/// call) and reads it again only when something about it moved since it was read (the folder it
/// is, its modification or change time). Where its times were too recent, or ahead of the clock,
/// to show a change made since (FileStatus::changedLately: a board just written, or a folder
/// dated in the future), it is read again for the same times at most once a second of the
/// steady clock, so that a file made in it is found within a second and a run never reads it at
/// every miss. A name whose folders exist as formed costs no read of a folder; one with a
/// component that
/// ends in dots or blanks is always looked up, so that the system's own way with such names
/// (Windows drops them from some) does not decide what it reaches.
class BoardNames {
 public:
  /// How long the kept entries of a folder whose times cannot tell a change are trusted.
  static constexpr std::int64_t kUntrustedFolderNanoseconds = 1'000'000'000;

  BoardNames(FileSystem& files, DriveFolders drives, const SteadyClock& steadyClock);

  FileSystem& files() { return files_; }
  const DriveFolders& drives() const { return drives_; }

  /// Opens a record file whose name was formed from the board's data
  /// (FileSystem::openRecordFile): the one way the board's files are opened. Null when it cannot
  /// be opened, error then holding the failure code (ENOENT for a name holding byte 0).
  std::unique_ptr<File> openRecordFile(const std::string& formed, int& error);
  /// openRecordFile for a name whose file was kept open since it was opened by that name: the
  /// kept file itself where the name still reaches it (FileSystem::reuseRecordFile), else the
  /// name opened afresh, kept then left as it is for the caller to close.
  std::unique_ptr<File> openRecordFile(const std::string& formed, std::unique_ptr<File>& kept,
                                       int& error);
  /// The file a formed name reaches now (links followed), found the way openRecordFile finds
  /// it; none when it reaches nothing.
  std::optional<FileIdentity> identify(const std::string& formed);
  /// The name to open, in full: where the name is located as formed, a look at whether it
  /// exists, and where it does not, the name looked up in its folder. None for a name holding
  /// byte 0.
  std::optional<std::string> resolve(const std::string& formed);
  /// resolve, with how each component resolved and where the name stops. Lists every folder
  /// on the way.
  std::optional<NameResolution> explain(const std::string& formed);

  /// The reads of a folder's entries made so far.
  std::size_t folderReads() const { return folderReads_; }

 private:
  // The guard's questions (would a name reach an entry not yet made, which folder does it lie
  // in) are asked over these same caches, so that they read no folder the run would not read.
  friend class ListFileReach;

  /// A name cut into its start and its components, as views into the name (and into the drive
  /// folders): the one cut every look at a name starts from.
  struct Split {
    std::string_view root;              // none, "/" or the folder of a drive variable
    std::optional<char> driveVariable;  // the letter, where a variable or the drive is the root
    std::string_view folders;  // the text of the components before the last, separators and all
    std::size_t folderCount = 0;
    std::string_view last;  // the last component; empty for a name of none
    bool trailingSeparator = false;
  };
  /// A folder's entries, kept: their names indexed, and what the folder was when they were read.
  struct KeptFolder {
    FolderIndex index;
    bool listable = false;
    std::optional<FileStatus> stamp;  // taken just before the entries were read
    std::int64_t readAt = 0;          // the steady clock then
  };
  /// What the folders of a name (all its components but the last) resolved to.
  struct Chain {
    std::string folder;
    std::size_t resolved = 0;  // components resolved: all of them unless one failed
    bool asFormed = false;     // the folders exist as formed: none was looked up
    std::optional<std::optional<FileIdentity>> identity;  // looked at once, when asked
  };
  /// Where a formed name is to be looked for. asFormed: the name as formed, in a folder that
  /// exists as formed and has not been read; where it does not reach the file wanted, the
  /// folder is to be read and the name looked up there (locate with lookUpLast).
  struct Location {
    std::string path;
    bool asFormed = false;
  };

  Split split(std::string_view formed) const;
  /// The key of a name's folders in chains_: the root and the folders' components joined as
  /// resolving joins them. Formed once for names in the same folders written alike, one after
  /// the other; valid until the next call.
  const std::string& chainKey(std::string_view formed, const Split& name);
  /// The kept entries of folder (its name as resolved), the folder read now where none are.
  KeptFolder& keptFolderOf(const std::string& folder);
  /// Reads folder's entries now and keeps them in place of any kept before; a read that fails
  /// for a reason of the system ends the run at kFolderReadSite.
  KeptFolder& readFolder(const std::string& folder);
  /// Whether a folder whose kept entries missed a name is to be read again, now that its
  /// status is now.
  bool mayHaveChanged(const KeptFolder& kept, const FileStatus& now) const;
  /// The rule (matchComponent) for component in folder, over its kept entries, or by the names
  /// as they stand where it may be searched but not read; a miss looks at the folder once and
  /// asks again only where it was read again. The entry is valid until the folder is read
  /// again.
  std::optional<ComponentMatch> lookup(const std::string& folder, std::string_view component);
  /// The chain of a name's folders, under key (chainKey): kept where all of them resolved.
  Chain walkFolders(const Split& name, const std::string& key);
  /// locate for a name whose folders have resolved before and whose entry the kept folder
  /// holds: in memory, no call made, the location put into `into` (its room reused). False
  /// where the full walk is needed.
  bool locateKnown(const Split& name, const std::string& key, Location& into);
  /// Where formed is to be looked for, put into `into`; false for a name holding byte 0. With
  /// lookUpLast the last component is always looked up in its folder, never tried as formed.
  bool locate(std::string_view formed, bool lookUpLast, Location& into);
  /// The rule of every look at a board name (formed, in the file system's form): the name is
  /// located, and probe(name, asFormed), what the caller does with a name (opens it, identifies
  /// it, looks whether it exists), is asked of it; true when that reached the file. Only where
  /// it was the name as formed and probe found nothing there is the folder read and the name
  /// looked up, and probe asked again (asFormed false) of what that finds, where it is another
  /// name. The common case, a name that exists as formed, costs no lookup. Returns the last name
  /// probed, held until the next look; null for a name holding byte 0.
  template <typename Probe>
  const std::string* reach(std::string_view formed, Probe&& probe);

  FileSystem& files_;
  DriveFolders drives_;
  const SteadyClock& steadyClock_;
  // The two caches, each a layer over the rule: the entries of folders by their resolved name
  // ("" for "."), and what the folders of names resolved to, by chainKey.
  std::unordered_map<std::string, KeptFolder> keptFolders_;
  std::unordered_map<std::string, Chain> chains_;
  std::size_t folderReads_ = 0;
  // Kept from look to look so that a name costs no allocation once they have room for it: the
  // name in the file system's form (where that is not the board's bytes), the last chain key
  // and the text it was formed from, and where the last name was located.
  std::string formedBuffer_;
  std::string keyFormed_;
  std::string key_;
  Location located_;
};

}  // namespace veldir
