#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "platform/list_file_commit.h"

namespace veldir {

/// Which file a name reaches (device and inode), to tell whether two names reach the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// What the file system tells of a name (links followed): the file it reaches, whether that is a
/// folder, and when it last changed, so that a listing kept of a folder can be seen to be stale.
struct FileStatus {
  FileIdentity identity;
  bool isFolder = false;
  /// The modification and change times, in nanoseconds.
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  /// True when one of those times is so recent (within 2 s) that a change made now might leave
  /// it as it is (file systems stamp changes at a coarse tick; FAT keeps 2 s).
  bool changedLately = false;
};

/// An open file. Abstract so tests can make any single operation fail: the machine's files
/// (adoptDescriptor, adoptHandle) are the real ones. Results are 0 or a failure code
/// (file_result.h) unless said otherwise.
class File {
 public:
  virtual ~File() = default;
  /// Reads up to size bytes at offset without moving a file position (pread). Returns the
  /// count read (0 at or past the end), or minus the failure code.
  virtual std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
  /// Reads up to size bytes from the file position (prefiles may be pipes). Returns the count
  /// read (0 at the end), or minus the failure code.
  virtual std::int64_t read(void* buffer, std::size_t size) = 0;
  /// Writes all of size bytes; 0, or 101 when it stops short or the disk is full, or the error.
  virtual int write(const void* data, std::size_t size) = 0;
  /// The size in bytes, asked afresh each time, or minus the failure code.
  virtual std::int64_t size() = 0;
  /// The size in bytes the open measured (a record file is looked at once open), or -1 where
  /// the open measured none; never asked again.
  virtual std::int64_t sizeAtOpen() const { return -1; }
  /// Closes the file; 0 or the failure code. A file not closed is closed by the destructor.
  /// A list file being replaced (FileSystem::createTextFile) takes its place here.
  virtual int close() = 0;
  /// True for a list file that takes the place of the previous one only at the close, so that
  /// what is written before is of no use unless the close comes.
  virtual bool replacesAtClose() const { return false; }
  /// Ends a file the run will not finish: a list file being replaced is removed, leaving the
  /// previous one as it was; any other file is closed, keeping what was written.
  virtual void discard() { close(); }
  /// Called as the file is kept from one pass over the board to the next
  /// (KeptDirectoryFiles::keep). A file whose open handle could refuse the board's own writers
  /// meanwhile (Windows) closes it here, keeping only which file it was for
  /// FileSystem::reuseRecordFile to check; 0 or the close's failure code. The default keeps the
  /// file open.
  virtual int whileKept() { return 0; }
  /// How many bytes a writer should gather before each write to this file; 0 (every file of the
  /// machine) leaves it to the writer. A test's file asks for small writes, so that a small
  /// board's list is written in many of them.
  virtual std::size_t writeChunkBytes() const { return 0; }
};

class HistoryTurn;
class NewHistoryFile;
struct OpenedHistory;

/// What an access check asks of a file: reading it, or writing it.
enum class AccessWanted { kRead, kWrite };

/// What opening a record file asks of the effective user's rights: to read it and to write it
/// (the board's rule: a record file that may not be written fails to open, though it is never
/// written), or to read it alone (VELDIR_READ_ONLY=1: a board on a read-only mount, a backup,
/// a user who may only read it).
enum class RecordFileRights { kReadAndWrite, kRead };

/// The files the program opens, by name. Abstract so tests can run on a board in memory and
/// inject failures: MachineFileSystem is the real one, testing::MemoryFileSystem
/// (tests/support/memory_file_system.h) the fake.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens a board record file for reading (it is never written), once the access check says
  /// the rights that recordFileRights asks for are there. Fails, as for a missing file, when the
  /// name reaches anything but a regular file; never blocks. On failure returns null and sets
  /// error to the failure code.
  virtual std::unique_ptr<File> openRecordFile(const std::string& path, int& error) = 0;
  /// Opens a prefile for reading: any file that opens, a device or a pipe included, but not a
  /// directory.
  virtual std::unique_ptr<File> openTextFile(const std::string& path, int& error) = 0;
  /// Creates the list file for writing. Where it can, the new list takes the place of the file
  /// of that name only at the close (File::replacesAtClose); discarded, it leaves that file as
  /// it was. A name that cannot be replaced so is created or truncated at once.
  virtual std::unique_ptr<File> createTextFile(const std::string& path, int& error) = 0;
  /// What has become of the list file createTextFile gave: whether the new list has taken the
  /// old one's place, and the signal that came after that and was held over (the commit point,
  /// list_file_commit.h). Nothing has, where the file system does not tell.
  virtual ListFileCommit listFileCommit() const { return {}; }
  /// The file a name reaches, links followed; none when it reaches nothing.
  virtual std::optional<FileIdentity> identify(const std::string& path) = 0;
  /// What identify tells, and the file's kind and change times; none when it reaches nothing.
  virtual std::optional<FileStatus> status(const std::string& path) = 0;
  /// True when the name reaches a directory entry of any kind (links not followed).
  virtual bool exists(const std::string& path) = 0;
  /// The entry names of a directory ("." and ".." left out), in byte order. None when it cannot
  /// be listed, error then holding the failure code (openFailureOf tells a folder that is
  /// missing or may not be read from a failure of the system).
  virtual std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                                int& error) = 0;
  /// listDirectory, for a caller that needs no reason.
  std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
    int error = 0;
    return listDirectory(path, error);
  }
  /// Whether the effective user may read, or write, the file a name reaches (links followed),
  /// asked as openRecordFile asks it before opening, but one right at a time and without
  /// opening anything: 0, or the failure code (EACCES; EROFS on a read-only mount; ENOENT).
  virtual int checkAccess(const std::string& path, AccessWanted wanted) = 0;

  /// How many record files a run may keep open from one pass over the board to the next while
  /// a reserve of descriptors stays free (the limit raised toward the system's for it, once);
  /// 0, the default, keeps none.
  virtual std::size_t recordFilesToKeep() { return 0; }
  /// A record file that openRecordFile gave for path and that was kept since (open, or on
  /// Windows its identity alone: File::whileKept), to be read again where one look at path shows
  /// that it still reaches that very file, the size that look measured being then its
  /// sizeAtOpen: kept itself, taken out of it (on Windows, the file opened by that look); null
  /// otherwise, kept left as it is (the name is to be opened afresh). The rights are not asked
  /// again. The default takes nothing.
  virtual std::unique_ptr<File> reuseRecordFile(const std::string& path,
                                                std::unique_ptr<File>& kept) {
    static_cast<void>(path);
    static_cast<void>(kept);
    return nullptr;
  }

  /// The history kept with --history (history_file.h): a turn taken on the one at path, waited
  /// for while another run holds it (null, error set, for an interrupt or a failure of the
  /// system; a file system that cannot lock gives a turn that holds nothing); the old history
  /// opened for reading, a regular file only (links at the end of its name followed as the list
  /// file's are); and the new history created beside it, to take its place at its close. The
  /// defaults keep no history: no turn is needed, and every open fails with ENOSYS.
  virtual std::unique_ptr<HistoryTurn> takeHistoryTurn(const std::string& path, int& error);
  virtual OpenedHistory openHistoryFile(const std::string& path);
  virtual std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error);

  /// The rights openRecordFile asks for; read and write until the entry says otherwise.
  RecordFileRights recordFileRights() const { return recordFileRights_; }
  void setRecordFileRights(RecordFileRights rights) { recordFileRights_ = rights; }

 private:
  RecordFileRights recordFileRights_ = RecordFileRights::kReadAndWrite;
};

class HeldFolder;
class PlainListings;
struct CallStart;

/// Opens the list file at a located name so that the new list takes the old one's place only at
/// the close (the list file's replacement, openListFileForWriting in
/// replacement/list_file_replacement.h, which builds on these files and so is handed to them
/// from above).
using ListFileOpening = std::unique_ptr<File> (*)(const std::string& path, int& error,
                                                  const Interrupt& interrupt);

/// The machine's jobs on the history kept with --history (replacement/history_file.h, which
/// builds on these files and so is handed to them from above, as the list file's opening is).
struct HistoryFileJobs {
  std::unique_ptr<HistoryTurn> (*takeTurn)(const std::string& path, int& error,
                                           const Interrupt& interrupt);
  OpenedHistory (*open)(const std::string& path, const Interrupt& interrupt);
  std::unique_ptr<NewHistoryFile> (*create)(const std::string& path, int& error,
                                            const Interrupt& interrupt);
};

/// The machine's own files, one declaration for both systems: through POSIX calls
/// (file_system-posix.cc), or on Windows through its own (file_system-win32.cc: names are UTF-8,
/// "/" and "\\" both separators, files opened sharing read, write and delete since the board may
/// be running). Relative names are taken from the base folder (the current directory when it is
/// empty), so a run never needs to change directory. On POSIX systems a record file and the
/// names looked at are reached from the folder they lie in, held open (held_folder.h).
class MachineFileSystem : public FileSystem {
 public:
  /// Files whose blocked calls no interrupt cuts short.
  explicit MachineFileSystem(std::string baseFolder = {})
      : MachineFileSystem(ownInterrupt_, std::move(baseFolder)) {}
  /// Files whose calls, cut short by a signal (on Windows, a read of a stream), end the run when
  /// interrupt is requested.
  explicit MachineFileSystem(const Interrupt& interrupt, std::string baseFolder = {})
      : base_(std::move(baseFolder)), interrupt_(interrupt) {}
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override;
  std::unique_ptr<File> openTextFile(const std::string& path, int& error) override;
  /// Through the opening given to openListFilesWith; with none given, no list file opens
  /// (error ENOSYS, on Windows ERROR_NOT_SUPPORTED).
  std::unique_ptr<File> createTextFile(const std::string& path, int& error) override;
  /// The process's own commit point: the machine's list file is the process's.
  ListFileCommit listFileCommit() const override { return listFileCommitOfProcess(); }
  std::optional<FileIdentity> identify(const std::string& path) override;
  std::optional<FileStatus> status(const std::string& path) override;
  bool exists(const std::string& path) override;
  using FileSystem::listDirectory;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override;
  int checkAccess(const std::string& path, AccessWanted wanted) override;
  /// POSIX: as many as the descriptor limit leaves (descriptor_reserve.h); Windows, which holds
  /// no handle from one pass to the next: kMostFilesKept.
  std::size_t recordFilesToKeep() override;
  std::unique_ptr<File> reuseRecordFile(const std::string& path,
                                        std::unique_ptr<File>& kept) override;
  /// Through the jobs given to keepHistoriesWith; with none given, none is kept (FileSystem's).
  std::unique_ptr<HistoryTurn> takeHistoryTurn(const std::string& path, int& error) override;
  OpenedHistory openHistoryFile(const std::string& path) override;
  std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error) override;

  /// The folder relative names are taken from; empty for the current directory.
  const std::string& baseFolder() const { return base_; }
  /// The name the system is given for path: path itself when it is absolute or there is no base.
  std::string located(const std::string& path) const;
  /// Where each listing that finds a folder holding nothing but regular files and folders is
  /// noted from now on (POSIX; the list file guard's MachineListFileProbe), or nowhere (null).
  void notePlainListingsIn(PlainListings* listings) { plainListings_ = listings; }
  /// How createTextFile opens the list file from now on (the programs' entries and the tests
  /// that write a list give replaceListFilesIn's, replacement/list_file_replacement.h).
  void openListFilesWith(ListFileOpening opening) { openListFile_ = opening; }
  /// How the history's files are reached from now on (replaceListFilesIn gives the
  /// replacement's); jobs must outlive these files.
  void keepHistoriesWith(const HistoryFileJobs* jobs) { historyJobs_ = jobs; }

 private:
  /// Where a call on a located name starts (POSIX: HeldFolder::start).
  CallStart startOf(const std::string& located);
  /// Notes the open folder fd, just listed and found plain, in plainListings_ (POSIX).
  void notePlainListing(int fd);

  ManualInterrupt ownInterrupt_;
  std::string base_;
  const Interrupt& interrupt_;
  std::shared_ptr<HeldFolder> held_;  // POSIX: made at the first name looked at
  PlainListings* plainListings_ = nullptr;
  ListFileOpening openListFile_ = nullptr;
  const HistoryFileJobs* historyJobs_ = nullptr;
  std::optional<std::size_t> toKeep_;  // recordFilesToKeep, once asked
};

/// The file behind an open descriptor of this process, where writing the list file to it would
/// lose or mix what it holds: none for a character device (a terminal, /dev/null), which keeps
/// nothing, and none for a descriptor that is not open.
std::optional<FileIdentity> identifyKeepingStream(int fd);

}  // namespace veldir
