#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "platform/list_file_commit.h"
#include "platform/win32_file.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"
#include "replacement/windows_list_files.h"

namespace veldir {

namespace {

/// The system name of the temporary list file while it exists, empty while there is none: the
/// cleanup at a fatal end can reach nothing but globals.
wchar_t unfinishedName[32768] = {};

/// True when a file that exists may be replaced by moving a new one over it: a file (no folder,
/// no link or other reparse point) with no other link, that may be written.
bool mayReplace(const std::wstring& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  if (checkWritable(target) != kFileOk) return false;
  const HANDLE handle = ::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool onDisk = ::GetFileType(handle) == FILE_TYPE_DISK;
  const BOOL ok = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  return onDisk && ok && info.nNumberOfLinks == 1;
}

/// The attributes of an old list that its replacement keeps (read-only never comes here: such a
/// list may not be written, and is not replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

/// The absolute form of a system name (ReplaceFileW wants one); the name itself when the system
/// cannot say.
std::wstring absoluteName(const std::wstring& name) {
  const DWORD needed = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return name;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return name;
  full.resize(length);
  return full;
}

/// Whether the old list may go from its name: 0, or why not (ERROR_SHARING_VIOLATION where
/// another program holds it open without letting it be deleted or renamed, ERROR_ACCESS_DENIED
/// where neither it nor its folder lets this user delete it).
int mayBeMovedOver(const std::wstring& name) {
  const HANDLE handle =
      ::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  ::CloseHandle(handle);
  return kFileOk;
}

/// Moves the finished temporary file to the target's name, over anything there: 0, or the
/// failure's code.
int moveOver(const std::wstring& target) {
  if (::MoveFileExW(unfinishedName, target.c_str(), MOVEFILE_REPLACE_EXISTING)) return kFileOk;
  return static_cast<int>(::GetLastError());
}

/// Puts the finished temporary file in the old list's place with what the old file had: its
/// access list and attributes, then ReplaceFileW, and where that fails the plain move. 0, or the
/// failure's code; leaveTemporary is set where the old list is gone and the new one is still
/// under the temporary name, which then must not be removed.
int replaceOldList(const std::wstring& target, bool& leaveTemporary) {
  leaveTemporary = false;
  // Asked first: nothing can replace a file held open so, or one this user may not delete;
  // ReplaceFileW may leave files of its own behind trying (Wine's does), and the old access list,
  // once taken over, could keep the temporary file from being removed.
  const int denied = mayBeMovedOver(target);
  if (denied == ERROR_FILE_NOT_FOUND) return moveOver(target);  // gone since the open
  if (denied != kFileOk) return denied;
  takeOverAttributes(target, unfinishedName, kKeptAttributes);
  if (::ReplaceFileW(absoluteName(target).c_str(), absoluteName(unfinishedName).c_str(), nullptr, 0,
                     nullptr, nullptr)) {
    return kFileOk;
  }
  const DWORD error = ::GetLastError();
  if (moveOver(target) == kFileOk) return kFileOk;
  leaveTemporary =
      error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
  return static_cast<int>(error);
}

/// Creates the temporary file beside target, its name kept in unfinishedName; INVALID_HANDLE_VALUE
/// when it cannot be made.
HANDLE createTemporaryFile(const std::string& target) {
  static unsigned counter = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::uint64_t unique = (::GetTickCount64() << 16) | ((++counter + attempt) & 0xffffu);
    const std::optional<std::wstring> name =
        systemName(folderOf(target) + "\\" + temporaryListLeaf(::GetCurrentProcessId(), unique));
    if (!name || name->size() >= sizeof unfinishedName / sizeof unfinishedName[0])
      return INVALID_HANDLE_VALUE;
    // Shared for deleting: the cleanup at an end from outside (the console window closed, a
    // fault) deletes it while the run still has it open, and the system removes it as the
    // process ends; without the share the delete would fail and leave it.
    const HANDLE handle =
        ::CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      std::wmemcpy(unfinishedName, name->c_str(), name->size() + 1);
      return handle;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

/// The list being written to the temporary file, put in the target's place at the close.
class ReplacementFile : public File {
 public:
  ReplacementFile(HANDLE handle, std::wstring target, bool replaces, const Interrupt& interrupt)
      : file_(adoptHandle(handle, interrupt)),
        target_(std::move(target)),
        replaces_(replaces),
        interrupt_(interrupt) {}
  ~ReplacementFile() override { discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    return file_ ? file_->readAt(offset, buffer, size) : -ERROR_INVALID_HANDLE;
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    return file_ ? file_->read(buffer, size) : -ERROR_INVALID_HANDLE;
  }
  int write(const void* data, std::size_t size) override {
    return file_ ? file_->write(data, size) : ERROR_INVALID_HANDLE;
  }
  std::int64_t size() override { return file_ ? file_->size() : -ERROR_INVALID_HANDLE; }

  int close() override {
    if (!file_) return kFileOk;
    int result = file_->close();
    file_.reset();
    bool leaveTemporary = false;
    bool interrupted = false;
    if (result == kFileOk) {
      // The commit point: a console event waits until the new list is in place (and is then
      // held over) or the move has failed; an interrupt asked before it keeps the old list.
      const std::lock_guard<std::mutex> held(consoleEventsHeld());
      interrupted = interrupt_.requested();
      if (!interrupted) {
        result = replaces_ ? replaceOldList(target_, leaveTemporary) : moveOver(target_);
        if (result == kFileOk) markListFileInPlace();
      }
    }
    // The new list is all there is left of either list: it stays, under its temporary name.
    if (leaveTemporary) unfinishedName[0] = 0;
    removeUnfinishedListFile();
    if (interrupted) interrupt_.check();
    return result;
  }

  bool replacesAtClose() const override { return true; }

  void discard() override {
    if (!file_) return;
    file_.reset();
    removeUnfinishedListFile();
  }

 private:
  std::unique_ptr<File> file_;  // null once closed or discarded
  std::wstring target_;
  bool replaces_;  // the target existed at the open
  const Interrupt& interrupt_;
};

/// The list file opened where it stands, created or truncated.
std::unique_ptr<File> openInPlace(const std::string& path, int& error, const Interrupt& interrupt) {
  const std::optional<std::wstring> name = systemName(path);
  if (!name) {
    error = ERROR_INVALID_NAME;
    return nullptr;
  }
  const HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  error = kFileOk;
  return adoptHandle(handle, interrupt);
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos)
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  if (separator == 0) return path.substr(0, 1);
  if (separator == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, separator);
}

void takeOverAttributes(const std::wstring& old, const wchar_t* replacement, DWORD kept) {
  DWORD needed = 0;
  ::GetFileSecurityW(old.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed > 0) {
    std::vector<unsigned char> descriptor(needed);
    if (::GetFileSecurityW(old.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                           &needed)) {
      (void)::SetFileSecurityW(replacement, DACL_SECURITY_INFORMATION, descriptor.data());
    }
  }
  const DWORD attributes = ::GetFileAttributesW(old.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept) != 0)
    (void)::SetFileAttributesW(replacement, attributes & kept);
}

void removeUnfinishedListFile() noexcept {
  if (unfinishedName[0] == 0) return;
  const DWORD saved = ::GetLastError();
  ::DeleteFileW(unfinishedName);
  unfinishedName[0] = 0;
  ::SetLastError(saved);
}

std::unique_ptr<File> openListFileForWriting(const std::string& path, int& error,
                                             const Interrupt& interrupt) {
  startListFileCommit();
  // A name that ends in a separator can only be a folder, and a device name opens the device:
  // both are opened as named, and fail or write there as they always have.
  if (path.empty() || path.back() == '/' || path.back() == '\\' || unfinishedName[0] != 0 ||
      namesDevice(path)) {
    return openInPlace(path, error, interrupt);
  }
  const std::optional<std::wstring> target = systemName(path);
  if (!target) return openInPlace(path, error, interrupt);
  const DWORD attributes = ::GetFileAttributesW(target->c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // A list with the read-only attribute is neither replaced nor truncated, as the system refuses
  // to open it for writing; said here as well, since under Wine the root user could write it.
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
                    FILE_ATTRIBUTE_READONLY) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // A list that is not moved over (other hard links, reached through a link) stays as it was
  // until the close, where the new one is copied over it.
  if (exists && !mayReplace(*target)) return openStagedListFile(*target, error, interrupt);
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    return openInPlace(path, error, interrupt);
  removeStaleTemporaryLists(folderOf(path));
  const HANDLE handle = createTemporaryFile(path);
  // No temporary file beside it (a folder that may not be written to, say): an old list is
  // copied over at the close as well; a new one is created in place, and a folder that is
  // missing fails there as it always has.
  if (handle == INVALID_HANDLE_VALUE) {
    return exists ? openStagedListFile(*target, error, interrupt)
                  : openInPlace(path, error, interrupt);
  }
  error = kFileOk;
  return std::make_unique<ReplacementFile>(handle, *target, exists, interrupt);
}

}  // namespace veldir
