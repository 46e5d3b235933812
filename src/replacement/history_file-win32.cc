#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/file_result.h"
#include "platform/win32_file.h"
#include "replacement/history_file.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"
#include "replacement/windows_list_files.h"

namespace veldir {

namespace {

/// The system name of the new history's temporary file while it exists, empty while there is
/// none: the cleanup at a fatal end can reach nothing but globals.
wchar_t unfinishedHistory[32768] = {};

/// A leaf in a folder as folderOf gives it ("C:" is the drive's current folder, not its root).
std::string besideName(const std::string& folder, const std::string& leaf) {
  const char last = folder.empty() ? ':' : folder.back();
  return last == ':' || last == '\\' || last == '/' ? folder + leaf : folder + "\\" + leaf;
}

/// The full name of a system name, folded to upper case, so that every spelling of one history
/// names one mutex; the name itself when the system cannot say.
std::wstring foldedFullName(const std::wstring& name) {
  std::wstring full = name;
  const DWORD needed = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed > 0) {
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), needed, buffer.data(), nullptr);
    if (length > 0 && length < needed) full.assign(buffer.data(), length);
  }
  if (!full.empty()) ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  return full;
}

/// A mutex held for the run, named after the history's full name (a hash of it: a mutex's name
/// is short); the system lets it go when the process ends, however it ends.
class MutexTurn : public HistoryTurn {
 public:
  explicit MutexTurn(HANDLE mutex) : mutex_(mutex) {}
  ~MutexTurn() override {
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
  MutexTurn(const MutexTurn&) = delete;
  MutexTurn& operator=(const MutexTurn&) = delete;

 private:
  HANDLE mutex_;
};

/// The new history beside the old one, moved over it at the close.
class ReplacingHistory : public NewHistoryFile {
 public:
  ReplacingHistory(HANDLE handle, std::wstring target, const Interrupt& interrupt)
      : handle_(handle), file_(adoptHandle(handle, interrupt)), target_(std::move(target)) {}
  ~ReplacingHistory() override { discard(); }
  ReplacingHistory(const ReplacingHistory&) = delete;
  ReplacingHistory& operator=(const ReplacingHistory&) = delete;

  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -ERROR_INVALID_HANDLE; }
  std::int64_t read(void*, std::size_t) override { return -ERROR_INVALID_HANDLE; }
  int write(const void* data, std::size_t size) override {
    return file_ ? file_->write(data, size) : ERROR_INVALID_HANDLE;
  }
  std::int64_t size() override { return file_ ? file_->size() : -ERROR_INVALID_HANDLE; }
  int sync() override {
    if (!file_) return ERROR_INVALID_HANDLE;
    return ::FlushFileBuffers(handle_) ? kFileOk : static_cast<int>(::GetLastError());
  }

  int close() override {
    if (!file_) return kFileOk;
    int result = file_->close();
    file_.reset();
    if (result == kFileOk && !::MoveFileExW(unfinishedHistory, target_.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      result = static_cast<int>(::GetLastError());
    }
    if (result != kFileOk) ::DeleteFileW(unfinishedHistory);
    unfinishedHistory[0] = 0;
    return result;
  }

  void discard() override {
    if (!file_) return;
    file_.reset();
    ::DeleteFileW(unfinishedHistory);
    unfinishedHistory[0] = 0;
  }

 private:
  HANDLE handle_;  // owned by file_
  std::unique_ptr<File> file_;
  std::wstring target_;
};

}  // namespace

void removeUnfinishedHistoryFile() noexcept {
  if (unfinishedHistory[0] == 0) return;
  ::DeleteFileW(unfinishedHistory);
  unfinishedHistory[0] = 0;
}

std::unique_ptr<HistoryTurn> takeHistoryTurnAt(const std::string& path, int& error,
                                               const Interrupt& interrupt) {
  error = kFileOk;
  const std::optional<std::wstring> name = systemName(path);
  if (!name) return std::make_unique<HistoryTurn>();  // its open says what is wrong
  // FNV-1a of the folded full name.
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : foldedFullName(*name)) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t mutexName[64];
  std::swprintf(mutexName, sizeof mutexName / sizeof mutexName[0], L"Local\\veldir-history-%016llx",
                static_cast<unsigned long long>(hash));
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName);
  if (mutex == nullptr) return std::make_unique<HistoryTurn>();
  // Waited for in short steps, so that an interrupt ends the wait as it ends the run.
  for (;;) {
    const DWORD waited = ::WaitForSingleObject(mutex, 200);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) break;
    if (waited == WAIT_TIMEOUT && !interrupt.requested()) continue;
    error = waited == WAIT_TIMEOUT ? ERROR_OPERATION_ABORTED : static_cast<int>(::GetLastError());
    ::CloseHandle(mutex);
    return nullptr;
  }
  // Killed runs' temporary files go, as they go from a list file's folder: the history's folder
  // may hold no list.
  removeStaleTemporaryLists(folderOf(path));
  return std::make_unique<MutexTurn>(mutex);
}

OpenedHistory openHistoryFileAt(const std::string& path, const Interrupt& interrupt) {
  OpenedHistory opened;
  const std::string& located = path;
  const std::optional<std::wstring> name = systemName(located);
  if (!name) {
    opened.error = ERROR_INVALID_NAME;
    return opened;
  }
  if (namesDevice(located)) {
    opened.result = HistoryOpen::kNotRegular;
    return opened;
  }
  const DWORD attributes = ::GetFileAttributesW(name->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    opened.error = static_cast<int>(::GetLastError());
    opened.result =
        opened.error == ERROR_FILE_NOT_FOUND ? HistoryOpen::kMissing : HistoryOpen::kFailed;
    return opened;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    opened.result = HistoryOpen::kFolder;
    return opened;
  }
  // Shared for writing and deleting, as the board's files are: the rename at the end replaces
  // it while it is open.
  const HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = static_cast<int>(::GetLastError());
    opened.result =
        opened.error == ERROR_FILE_NOT_FOUND ? HistoryOpen::kMissing : HistoryOpen::kFailed;
    return opened;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    opened.result = HistoryOpen::kNotRegular;
    return opened;
  }
  opened.result = HistoryOpen::kOpened;
  opened.file = adoptHandle(handle, interrupt);
  return opened;
}

std::unique_ptr<NewHistoryFile> createHistoryFileAt(const std::string& path, int& error,
                                                    const Interrupt& interrupt) {
  const std::string& target = path;
  const std::optional<std::wstring> targetName = systemName(target);
  if (!targetName) {
    error = ERROR_INVALID_NAME;
    return nullptr;
  }
  // The system refuses to rename over a file with the read-only attribute: refused here, before
  // anything is replaced, as a read-only list is, and not at the rename after the list's (under
  // Wine the root user could replace it, and the attribute would be lost).
  const DWORD attributes = ::GetFileAttributesW(targetName->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
          FILE_ATTRIBUTE_READONLY) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  static unsigned counter = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // The list file's form of name, so that a killed run's is swept as a killed list's is.
    const std::uint64_t unique = (::GetTickCount64() << 16) | ((++counter + attempt) & 0xffffu);
    const std::optional<std::wstring> name = systemName(
        besideName(folderOf(target), temporaryListLeaf(::GetCurrentProcessId(), unique)));
    if (!name || name->size() >= sizeof unfinishedHistory / sizeof unfinishedHistory[0]) {
      error = ERROR_FILENAME_EXCED_RANGE;
      return nullptr;
    }
    const HANDLE handle =
        ::CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      std::wmemcpy(unfinishedHistory, name->c_str(), name->size() + 1);
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        // The hidden, system and archive attributes and the access list of the old history.
        takeOverAttributes(*targetName, unfinishedHistory,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
      }
      error = kFileOk;
      return std::make_unique<ReplacingHistory>(handle, *targetName, interrupt);
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      error = static_cast<int>(::GetLastError());
      return nullptr;
    }
  }
  error = ERROR_FILE_EXISTS;
  return nullptr;
}

}  // namespace veldir
