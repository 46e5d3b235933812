#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "console/file_result.h"
#include "console/list_file_cleanup.h"
#include "console/list_file_replacement.h"
#include "console/win32_file.h"

namespace veldir {

namespace {

/// The system name of the temporary list file while it exists, empty while there is none: the
/// cleanup at a fatal end can reach nothing but globals.
wchar_t unfinishedName[32768] = {};

/// The folder part of a name: up to its last separator, the drive of a drive-relative name
/// ("C:"), else "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos)
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  if (separator == 0) return path.substr(0, 1);
  if (separator == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, separator);
}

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

/// Creates the temporary file beside target, its name kept in unfinishedName; INVALID_HANDLE_VALUE
/// when it cannot be made.
HANDLE createTemporaryFile(const std::string& target) {
  static unsigned counter = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "\\.veldir-%lu-%llx%x.tmp", ::GetCurrentProcessId(),
                  static_cast<unsigned long long>(::GetTickCount64()), ++counter + attempt);
    const std::optional<std::wstring> name = systemName(folderOf(target) + suffix);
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

/// The list being written to the temporary file, moved over the target at the close.
class ReplacementFile : public File {
 public:
  ReplacementFile(HANDLE handle, std::wstring target, const Interrupt& interrupt)
      : file_(adoptHandle(handle, interrupt)), target_(std::move(target)) {}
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
    if (result == kFileOk &&
        !::MoveFileExW(unfinishedName, target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      result = static_cast<int>(::GetLastError());
    }
    removeUnfinishedListFile();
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

void removeUnfinishedListFile() noexcept {
  if (unfinishedName[0] == 0) return;
  const DWORD saved = ::GetLastError();
  ::DeleteFileW(unfinishedName);
  unfinishedName[0] = 0;
  ::SetLastError(saved);
}

std::unique_ptr<File> openListFileForWriting(const std::string& path, int& error,
                                             const Interrupt& interrupt) {
  // A name that ends in a separator can only be a folder, and a device name opens the device:
  // both are opened as named, and fail or write there as they always have.
  if (path.empty() || path.back() == '/' || path.back() == '\\' || unfinishedName[0] != 0 ||
      namesDevice(path)) {
    return openInPlace(path, error, interrupt);
  }
  const std::optional<std::wstring> target = systemName(path);
  if (!target) return openInPlace(path, error, interrupt);
  const bool exists = ::GetFileAttributesW(target->c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists ? !mayReplace(*target) : ::GetLastError() != ERROR_FILE_NOT_FOUND)
    return openInPlace(path, error, interrupt);
  const HANDLE handle = createTemporaryFile(path);
  // No temporary file beside it (a folder that may not be written to, say): the list is
  // written in place, and a folder that is missing fails there as it always has.
  if (handle == INVALID_HANDLE_VALUE) return openInPlace(path, error, interrupt);
  error = kFileOk;
  return std::make_unique<ReplacementFile>(handle, *target, interrupt);
}

}  // namespace veldir
