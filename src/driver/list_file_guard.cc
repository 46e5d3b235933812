#include "driver/list_file_guard.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/record_file.h"
#include "listing/base_list.h"
#include "listing/directory_file.h"
#include "listing/records.h"
#include "names/list_file_reach.h"
#include "platform/system_names.h"

namespace veldir {

namespace {

/// Where creating the list file puts it: the folder (which must exist for it to be created)
/// and the entry's name in it.
struct ListFilePlace {
  FileIdentity folder;
  std::string leaf;
};

/// The place of the list file, its name split and its leaf formed as the system that runs veldir
/// does (system_names.h); none where the name makes no entry or its folder is not there.
std::optional<ListFilePlace> placeOf(FileSystem& files, const std::string& listFileName) {
  std::optional<SystemPlace> place = systemPlaceOf(listFileName);
  if (!place) return std::nullopt;
  const std::optional<FileIdentity> identity = files.identify(place->folder);
  if (!identity) return std::nullopt;
  return ListFilePlace{*identity, std::move(place->leaf)};
}

/// Tells whether a board name reaches the list file: the file it names now, or the entry the
/// list file would be once created. target is the name the list is written under (links
/// followed as the replacement follows them).
class ListFileMatcher {
 public:
  ListFileMatcher(const Run& run, const std::string& target, std::optional<FileIdentity> existing)
      : probe_(run.platform.listFileProbe),
        names_(run.names),
        reach_(run.names),
        existing_(existing),
        place_(placeOf(run.platform.files, target)) {
    if (existing_ && place_) {
      const std::optional<LinkedFile> file = probe_.linkedFile(target);
      soleName_ = file && file->identity == *existing_ && file->links == 1;
    }
  }

  /// Whether formed reaches the list file. manyInItsFolder: the name is one of many in the same
  /// folders (a directory file), where the folder is judged once rather than each name looked
  /// at; the board's few other files are each looked at.
  bool reaches(const std::string& formed, bool manyInItsFolder = false) {
    if (place_ && reach_.wouldResolveTo(formed, place_->folder, place_->leaf)) return true;
    if (!existing_) return false;
    if (soleName_ && manyInItsFolder) {
      // The list file has no name but its entry, which the name does not resolve to: a name in
      // a folder that holds no link and no mount and is not the list file's own folder cannot
      // reach it, and need not be looked at.
      if (const std::optional<std::string> folder = reach_.folderOfLast(formed)) {
        if (cannotHoldTheListFile(*folder)) return false;
      }
    }
    return names_.identify(formed) == existing_;
  }

 private:
  /// True when the folder is plain (ListFileProbe::plainFolder) and not the list file's own. The
  /// probe is asked once for each folder and its answer kept, since many directory files share
  /// one folder.
  bool cannotHoldTheListFile(const std::string& folder) {
    const auto [known, added] = folders_.try_emplace(folder, false);
    if (added) {
      const std::optional<FileIdentity> plain = probe_.plainFolder(folder);
      known->second = plain && *plain != place_->folder;
    }
    return known->second;
  }

  ListFileProbe& probe_;
  BoardNames& names_;
  ListFileReach reach_;
  std::optional<FileIdentity> existing_;
  std::optional<ListFilePlace> place_;
  /// The list file exists and its entry is its one name (a single hard link).
  bool soleName_ = false;
  std::unordered_map<std::string, bool> folders_;
};

/// True when a directory file named in uploads.dat reaches the list file. uploads.dat is read
/// quietly: a failure ends the search, not the run.
bool namesDirectoryFile(const Run& run, ListFileMatcher& matcher) {
  int error = 0;
  auto uploads = RecordFile::over(run.names.openRecordFile(run.uploadsName, error),
                                  kFileBaseRecordSize, RecordFile::FirstRead::kFill);
  if (!uploads) return false;
  BaseWalk walk(*uploads, run.platform.interrupt(), BaseWalk::Failures::kEndTheWalk);
  while (walk.next()) {
    if (matcher.reaches(directoryFileName(run.status.dataPath.view(), walk.base()), true)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool listFileNeverPutInPlace(const Run& run) {
  ListFileProbe& probe = run.platform.listFileProbe;
  int error = 0;
  const std::optional<std::string> target = probe.listFileTarget(run.listFileName, error);
  // A name whose links are refused is refused when it is opened.
  return target && probe.listFileNeverPutInPlace(*target);
}

namespace {

/// listFileWouldReplaceInput's rule for a file the run writes, named name: true when it is, or
/// once made would be, one of the files the run reads.
bool wouldReplaceInput(const Run& run, const std::string& name,
                       const std::vector<std::string>& prefiles) {
  FileSystem& files = run.platform.files;
  // Judged where the list will be written: a link (dangling or not, a chain) by where it leads.
  // A link the replacement refuses to follow is refused there as well, so the name itself is
  // judged.
  int error = 0;
  const std::string target = run.platform.listFileProbe.listFileTarget(name, error).value_or(name);
  const std::optional<FileIdentity> listFile = files.identify(target);
  if (listFile) {
    for (const FileIdentity& stream : run.platform.standardStreams) {
      if (stream == *listFile) return true;
    }
    for (const std::string& prefile : prefiles) {
      if (files.identify(prefile) == listFile) return true;
    }
  }
  ListFileMatcher matcher(run, target, listFile);
  for (const std::string& formed :
       {std::string("status.dat"), run.uploadsName, run.verboseName, run.userListName}) {
    if (matcher.reaches(formed)) return true;
  }
  return namesDirectoryFile(run, matcher);
}

/// The name a typed name is written under (its links followed, as the replacement follows
/// them) and the file it reaches now, if any.
struct WrittenName {
  std::string target;
  std::optional<FileIdentity> identity;
};

WrittenName writtenNameOf(const Run& run, const std::string& name) {
  int error = 0;
  WrittenName written;
  written.target = run.platform.listFileProbe.listFileTarget(name, error).value_or(name);
  written.identity = run.platform.files.identify(written.target);
  return written;
}

}  // namespace

bool listFileWouldReplaceInput(const Run& run, const std::vector<std::string>& prefiles) {
  return wouldReplaceInput(run, run.listFileName, prefiles);
}

bool historyWouldReplaceInput(const Run& run, const std::string& history,
                              const std::vector<std::string>& prefiles) {
  if (wouldReplaceInput(run, history, prefiles)) return true;
  // The list file: the same file now, or the same entry of the same folder once made.
  const WrittenName historyName = writtenNameOf(run, history);
  const WrittenName listName = writtenNameOf(run, run.listFileName);
  if (historyName.identity && historyName.identity == listName.identity) return true;
  const std::optional<ListFilePlace> historyPlace = placeOf(run.platform.files, historyName.target);
  const std::optional<ListFilePlace> listPlace = placeOf(run.platform.files, listName.target);
  return historyPlace && listPlace && historyPlace->folder == listPlace->folder &&
         sameSystemEntry(historyPlace->leaf, listPlace->leaf);
}

}  // namespace veldir
