/*
 * Keeps files and folders as entries of one map sorted by normalized path, and hands out file
 * objects over their bytes. A path becomes a key through keyOf before the map is asked, so the
 * spellings of a name meet at one entry. Reading handles are given the entry's shared state, while
 * the two writers gather bytes of their own and reach the map at close(), through replaceFile.
 * Changes stamp entries from one counter, now_, which status() compares with their times. The
 * writers hold a reference to the file system, so it must outlive them.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include "support/system_error_codes.h"

namespace veldir::testing {

namespace {

/// The list file while it is written: its bytes take the place of the named file at the close.
class ReplacingMemoryFile : public File {
 public:
  ReplacingMemoryFile(MemoryFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  // A failed read is a negative error code, since the return value also carries a count of bytes;
  // write() returns the code itself, with 0 for success.
  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -EBADF; }
  std::int64_t read(void*, std::size_t) override { return -EBADF; }
  int write(const void* data, std::size_t size) override {
    if (!open_) return EBADF;
    bytes_.append(static_cast<const char*>(data), size);
    return 0;
  }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  int close() override {
    // A second close, or one after discard(), succeeds and changes nothing: the first close moved
    // bytes_ out, and another replaceFile would put whatever is left of it in the file's place.
    if (!open_) return 0;
    open_ = false;
    files_.replaceFile(path_, std::move(bytes_));
    return 0;
  }
  bool replacesAtClose() const override { return true; }
  // Clearing the flag is enough, because writing never touched the file at path_. Destroying the
  // object without a close leaves that file alone too.
  void discard() override { open_ = false; }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  std::string bytes_;
  bool open_ = true;
};

}  // namespace

/// The new history while it is written: its bytes take the place of the named file at the
/// close.
class ReplacingMemoryHistory : public NewHistoryFile {
 public:
  ReplacingMemoryHistory(MemoryFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -EBADF; }
  std::int64_t read(void*, std::size_t) override { return -EBADF; }
  int write(const void* data, std::size_t size) override {
    if (!open_) return EBADF;
    bytes_.append(static_cast<const char*>(data), size);
    return 0;
  }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  int sync() override {
    // syncs_ is private, and the header's friend declaration names a class directly in
    // veldir::testing, so this class cannot move into the unnamed namespace as the list file's
    // does. A sync after the close is counted too, though it fails.
    ++files_.syncs_;
    return open_ ? 0 : EBADF;
  }
  int close() override {
    if (!open_) return 0;
    open_ = false;
    files_.replaceFile(path_, std::move(bytes_));
    return 0;
  }
  void discard() override { open_ = false; }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  std::string bytes_;
  bool open_ = true;
};

// The root is made by hand because add() also stamps a parent, and parentOf("") is "" again. The
// other methods refuse to remove or replace the empty key, so the root stays.
MemoryFileSystem::MemoryFileSystem() {
  Entry& root = entries_[""];
  root.isFolder = true;
  root.inode = nextInode_++;
  touch(root);
}

// Works on the text alone: "./a//b/../c" collects a and b, drops b at "..", adds c and gives
// "a/c", whether or not b exists. "a/../.." finds nothing left to drop and gives none.
std::optional<std::string> MemoryFileSystem::keyOf(std::string_view path) {
  std::vector<std::string_view> components;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
    } else {
      components.push_back(component);
    }
  }
  std::string key;
  for (const std::string_view component : components) {
    if (!key.empty()) key += '/';
    key.append(component);
  }
  return key;
}

// "a/b/c" gives "a/b"; a top-level "a" has no slash and gives "", the root's key.
std::string MemoryFileSystem::parentOf(const std::string& key) {
  const std::size_t slash = key.rfind('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

const MemoryFileSystem::Entry* MemoryFileSystem::find(std::string_view path) const {
  const std::optional<std::string> key = keyOf(path);
  if (!key) return nullptr;
  const auto found = entries_.find(*key);
  return found == entries_.end() ? nullptr : &found->second;
}

void MemoryFileSystem::touch(Entry& entry) {
  entry.modified = entry.changed = ++now_;
}

// The parent folder must be in the map already: entries_[] would otherwise make a default entry
// there, which is not a folder. The reference to the new entry outlives that second lookup, since
// inserting into a std::map moves no elements.
MemoryFileSystem::Entry& MemoryFileSystem::add(const std::string& key, bool isFolder) {
  Entry& entry = entries_[key];
  entry.isFolder = isFolder;
  entry.file = isFolder ? nullptr : std::make_shared<MemoryFileState>();
  // The counter only grows, so a file made anew under an old name gets another identity.
  entry.inode = nextInode_++;
  touch(entry);
  touch(entries_[parentOf(key)]);
  return entry;
}

// Recurses to the root first and makes folders on the way back, so each add() finds its parent:
// for "a/b/c" it makes "a", then "a/b", and leaves "a/b/c" to the caller.
bool MemoryFileSystem::makeParents(const std::string& key) {
  if (key.empty()) return true;
  const std::string parent = parentOf(key);
  if (!makeParents(parent)) return false;
  const auto found = entries_.find(parent);
  if (found == entries_.end()) {
    add(parent, true);
    return true;
  }
  return found->second.isFolder;
}

void MemoryFileSystem::writeFile(std::string_view path, std::string_view bytes) {
  const std::optional<std::string> key = keyOf(path);
  if (!key || key->empty() || !makeParents(*key)) return;
  auto found = entries_.find(*key);
  // An existing file keeps its entry, inode and shared state, so handles on that state meet the
  // new bytes; replaceFile, by contrast, starts a new file.
  Entry& entry =
      found != entries_.end() && !found->second.isFolder ? found->second : add(*key, false);
  entry.file->bytes = std::string(bytes);
  // In a fresh file system the root has time 1'000'000'001. Writing "a/b" then stamps "a" with 002
  // and the root with 003, "a/b" with 004 and "a" with 005, and here "a/b" with 006 (last digits).
  touch(entry);
}

void MemoryFileSystem::makeFolder(std::string_view path) {
  const std::optional<std::string> key = keyOf(path);
  if (!key || key->empty() || !makeParents(*key) || entries_.contains(*key)) return;
  add(*key, true);
}

bool MemoryFileSystem::remove(std::string_view path) {
  const std::optional<std::string> key = keyOf(path);
  if (!key || key->empty()) return false;
  const auto found = entries_.find(*key);
  if (found == entries_.end()) return false;
  const auto next = std::next(found);
  if (found->second.isFolder && next != entries_.end() && next->first.starts_with(*key + "/")) {
    return false;
  }
  entries_.erase(found);
  touch(entries_[parentOf(*key)]);
  return true;
}

bool MemoryFileSystem::setTimes(std::string_view path, std::int64_t modified,
                                std::int64_t changed) {
  const std::optional<std::string> key = keyOf(path);
  // A path above the root and a name without an entry both come out as end(), so one test covers
  // them.
  const auto found = key ? entries_.find(*key) : entries_.end();
  if (found == entries_.end()) return false;
  found->second.modified = modified;
  found->second.changed = changed;
  return true;
}

void MemoryFileSystem::replaceFile(const std::string& path, std::string bytes) {
  const std::optional<std::string> key = keyOf(path);
  if (!key || key->empty()) return;
  // Erasing first gives the name a new inode and a new state. Whoever still shares the old state
  // keeps the old bytes, as with a file renamed over while open.
  entries_.erase(*key);
  add(*key, false).file->bytes = std::move(bytes);
}

std::optional<std::string> MemoryFileSystem::readFile(std::string_view path) const {
  const Entry* entry = find(path);
  if (entry == nullptr || entry->isFolder) return std::nullopt;
  return entry->file->bytes;
}

std::map<std::string, std::string> MemoryFileSystem::files() const {
  std::map<std::string, std::string> all;
  for (const auto& [key, entry] : entries_) {
    if (!entry.isFolder) all.emplace(key, entry.file->bytes);
  }
  return all;
}

std::unique_ptr<File> MemoryFileSystem::openRecordFile(const std::string& path, int& error) {
  // Counted before the lookup, so a refused open counts as well; listDirectory counts only
  // listings that succeed.
  ++opens_;
  const Entry* entry = find(path);
  // A folder is refused here with the same code as a missing name, while openTextFile tells it
  // apart with EISDIR.
  if (entry == nullptr || entry->isFolder) {
    error = ENOENT;
    return nullptr;
  }
  error = 0;
  // Measured at the open, as the machine's record files are (a size that fails to be had
  // measures nothing).
  const std::int64_t size =
      entry->file->sizeError == 0 ? static_cast<std::int64_t>(entry->file->bytes.size()) : -1;
  return std::make_unique<MemoryFile>(entry->file, size);
}

std::unique_ptr<File> MemoryFileSystem::openTextFile(const std::string& path, int& error) {
  ++opens_;
  const Entry* entry = find(path);
  if (entry == nullptr || entry->isFolder) {
    error = entry == nullptr ? ENOENT : EISDIR;
    return nullptr;
  }
  error = 0;
  return std::make_unique<MemoryFile>(entry->file);
}

std::unique_ptr<File> MemoryFileSystem::createTextFile(const std::string& path, int& error) {
  ++opens_;
  const std::optional<std::string> key = keyOf(path);
  const Entry* folder = key ? find(parentOf(*key)) : nullptr;
  const Entry* entry = key ? find(*key) : nullptr;
  // The path is tested as given because keyOf drops a trailing slash: "a/b/" has the key "a/b" and
  // would pass for a file name. These refusals come before the parent folder's, so "x/y/" gives
  // EISDIR even without an x.
  if (!key || key->empty() || path.ends_with('/') || (entry != nullptr && entry->isFolder)) {
    error = EISDIR;
    return nullptr;
  }
  if (folder == nullptr || !folder->isFolder) {
    error = folder == nullptr ? ENOENT : ENOTDIR;
    return nullptr;
  }
  error = 0;
  // The map is unchanged until the close: an old file of this name can still be read, and a new
  // name is not found yet.
  return std::make_unique<ReplacingMemoryFile>(*this, *key);
}

OpenedHistory MemoryFileSystem::openHistoryFile(const std::string& path) {
  ++opens_;
  const Entry* entry = find(path);
  if (entry == nullptr) return {HistoryOpen::kMissing, nullptr, ENOENT};
  if (entry->isFolder) return {HistoryOpen::kFolder, nullptr, 0};
  return {HistoryOpen::kOpened, std::make_unique<MemoryFile>(entry->file), 0};
}

std::unique_ptr<NewHistoryFile> MemoryFileSystem::createHistoryFile(const std::string& path,
                                                                    int& error) {
  ++opens_;
  const std::optional<std::string> key = keyOf(path);
  const Entry* folder = key ? find(parentOf(*key)) : nullptr;
  if (!key || key->empty() || folder == nullptr || !folder->isFolder) {
    error = ENOENT;
    return nullptr;
  }
  error = 0;
  return std::make_unique<ReplacingMemoryHistory>(*this, *key);
}

std::optional<FileIdentity> MemoryFileSystem::identify(const std::string& path) {
  const Entry* entry = find(path);
  if (entry == nullptr) return std::nullopt;
  // The first number is the same for every entry, so the inode alone tells entries apart; status()
  // must give the same pair.
  return FileIdentity{1, entry->inode};
}

std::optional<FileStatus> MemoryFileSystem::status(const std::string& path) {
  const Entry* entry = find(path);
  if (entry == nullptr) return std::nullopt;
  FileStatus status;
  status.identity = {1, entry->inode};
  status.isFolder = entry->isFolder;
  status.modified = entry->modified;
  status.changed = entry->changed;
  // With both times set to now_ + 1 this holds; one change anywhere moves now_ up to them, and it
  // no longer does. touch() never stamps a time ahead of now_.
  status.changedLately = std::max(entry->modified, entry->changed) > now_;
  return status;
}

bool MemoryFileSystem::exists(const std::string& path) {
  return find(path) != nullptr;
}

int MemoryFileSystem::checkAccess(const std::string& path, AccessWanted) {
  return find(path) != nullptr ? 0 : ENOENT;
}

std::optional<std::vector<std::string>> MemoryFileSystem::listDirectory(const std::string& path,
                                                                        int& error) {
  const std::optional<std::string> key = keyOf(path);
  const Entry* folder = key ? find(*key) : nullptr;
  if (folder == nullptr || !folder->isFolder) {
    error = folder == nullptr ? ENOENT : notAFolderCode();
    return std::nullopt;
  }
  ++listings_;
  error = 0;
  const std::string prefix = key->empty() ? "" : *key + "/";
  std::vector<std::string> names;
  // Keys under one folder lie together in the map, so the walk starts at the prefix and stops at
  // the first key without it. For "a", the prefix "a/" meets "a/c", listed as "c", then "a/c/d",
  // whose rest "c/d" lies deeper and is left out. The root's empty prefix walks the whole map.
  for (auto at = entries_.lower_bound(prefix); at != entries_.end(); ++at) {
    if (!at->first.starts_with(prefix)) break;
    if (at->first.size() == prefix.size()) continue;  // the folder itself
    const std::string rest = at->first.substr(prefix.size());
    if (rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

}  // namespace veldir::testing
