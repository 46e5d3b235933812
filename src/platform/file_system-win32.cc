#include <windows.h>

#include <io.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/descriptor_reserve.h"
#include "platform/file_result.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/win32_file.h"

namespace veldir {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// A handle owned from open to close.
class WindowsFile : public File {
 public:
  WindowsFile(HANDLE handle, const Interrupt& interrupt, std::int64_t sizeAtOpen = -1,
              FileIdentity identity = {})
      : handle_(handle), interrupt_(interrupt), sizeAtOpen_(sizeAtOpen), identity_(identity) {}
  ~WindowsFile() override { close(); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  /// Which file this is (volume serial and file index), for a record file; zero otherwise.
  const FileIdentity& identity() const { return identity_; }

  // Kept from one pass to the next, the file holds no handle: any open handle, whatever it
  // shares, refuses a writer that renames a new file over this one or deletes it and makes it
  // again (the name stays until the last handle closes), so the board's own tools could fail
  // while veldir waits. Its identity is all that is kept.
  int whileKept() override { return close(); }

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    // Each read names its offset, so no file position is moved; a short one is read on from
    // where it stopped, so that only the end of the file comes back short.
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at{};
      const std::uint64_t from = offset + done;
      at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(from >> 32);
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(handle_, bytes + done, ask, &got, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        return -static_cast<std::int64_t>(error);
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

  std::int64_t read(void* buffer, std::size_t size) override {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    const BOOL ok = ::ReadFile(handle_, buffer, ask, &got, nullptr);
    interrupt_.check();
    if (ok) return got;
    const DWORD error = ::GetLastError();
    // The writer of a pipe has closed it: that is the pipe's end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return -static_cast<std::int64_t>(error);
  }

  int write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD wrote = 0;
      if (!::WriteFile(handle_, bytes, ask, &wrote, nullptr))
        return writeFailureCode(static_cast<int>(::GetLastError()));
      if (wrote == 0) return kShortWrite;
      bytes += wrote;
      size -= wrote;
    }
    return kFileOk;
  }

  std::int64_t size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return -static_cast<std::int64_t>(::GetLastError());
    return size.QuadPart;
  }

  std::int64_t sizeAtOpen() const override { return sizeAtOpen_; }

  int close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return kFileOk;
    const BOOL ok = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok ? kFileOk : static_cast<int>(::GetLastError());
  }

 private:
  HANDLE handle_;
  const Interrupt& interrupt_;
  std::int64_t sizeAtOpen_;
  FileIdentity identity_;
};

/// The error of the last call, as a failure code.
int lastError() {
  return static_cast<int>(::GetLastError());
}

/// Opens a name only to ask about the file it reaches (a folder too), links followed; the handle
/// or INVALID_HANDLE_VALUE.
HANDLE openToAsk(const std::wstring& name) {
  return ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::int64_t sizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
}

/// Whether the file's access list lets this process's user have the access wanted
/// (FILE_GENERIC_READ or FILE_GENERIC_WRITE), asked with AccessCheck on the file's security
/// descriptor, so that nothing is opened for writing: 0, or ERROR_ACCESS_DENIED. A file whose
/// security cannot be read (a file system that keeps none) is left to its attributes.
int accessListAllows(const std::wstring& name, DWORD wanted) {
  const SECURITY_INFORMATION parts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  ::GetFileSecurityW(name.c_str(), parts, nullptr, 0, &needed);
  if (needed == 0) return kFileOk;
  std::vector<unsigned char> descriptor(needed);
  if (!::GetFileSecurityW(name.c_str(), parts, descriptor.data(), needed, &needed)) return kFileOk;
  HANDLE token = nullptr;
  const DWORD tokenAccess = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE;
  if (!::OpenThreadToken(::GetCurrentThread(), tokenAccess, TRUE, &token) &&
      !::OpenProcessToken(::GetCurrentProcess(), tokenAccess, &token)) {
    return kFileOk;
  }
  HANDLE impersonation = nullptr;
  const BOOL duplicated = ::DuplicateToken(token, SecurityImpersonation, &impersonation);
  ::CloseHandle(token);
  if (!duplicated) return kFileOk;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  DWORD access = wanted;
  ::MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked = ::AccessCheck(descriptor.data(), impersonation, access, &mapping,
                                     &privileges, &privilegesSize, &granted, &allowed);
  ::CloseHandle(impersonation);
  return !checked || allowed ? kFileOk : ERROR_ACCESS_DENIED;
}

/// checkAccess on a system name: missing (its error), the read-only attribute (for writing),
/// then the access list.
int accessFor(const std::wstring& name, AccessWanted wanted) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (wanted == AccessWanted::kWrite && !folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return ERROR_ACCESS_DENIED;
  return accessListAllows(name,
                          wanted == AccessWanted::kRead ? FILE_GENERIC_READ : FILE_GENERIC_WRITE);
}

/// True for a name whose form is absolute: a drive ("C:"), a root ("\", "/") or a UNC name.
bool isAbsolute(const std::string& path) {
  if (path.empty()) return false;
  if (path.front() == '/' || path.front() == '\\') return true;
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace

std::unique_ptr<File> adoptHandle(HANDLE handle, const Interrupt& interrupt) {
  return std::make_unique<WindowsFile>(handle, interrupt);
}

std::optional<std::wstring> systemName(const std::string& utf8) {
  std::wstring wide;
  if (!utf8.empty()) {
    const int size = static_cast<int>(utf8.size());
    const int count =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (count <= 0) return std::nullopt;
    wide.resize(static_cast<std::size_t>(count));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), count);
  }
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  // Beyond the classic limit (a folder's name must leave room for an 8.3 leaf), the name goes in
  // the "\\?\" form, which the system takes as it stands: it is made absolute first.
  constexpr std::size_t kClassicLimit = MAX_PATH - 12;
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

int checkWritable(const std::wstring& name) {
  return accessFor(name, AccessWanted::kWrite);
}

std::string utf8Name(const wchar_t* name) {
  const int count = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (count <= 1) return {};
  std::string utf8(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8.data(), count, nullptr, nullptr);
  utf8.pop_back();  // the terminating 0
  return utf8;
}

bool namesDevice(const std::string& name) {
  if (name.size() >= 4 && (name[0] == '\\' || name[0] == '/') &&
      (name[1] == '\\' || name[1] == '/') && name[2] == '.' &&
      (name[3] == '\\' || name[3] == '/')) {
    return true;
  }
  const std::size_t separator = name.find_last_of("/\\");
  std::string stem = name.substr(separator == std::string::npos ? 0 : separator + 1);
  // The system ignores what follows the first dot or colon, and blanks before it.
  stem = stem.substr(0, stem.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ')
    stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string MachineFileSystem::located(const std::string& path) const {
  if (base_.empty() || isAbsolute(path)) return path;
  return base_ + "\\" + path;
}

// Kept files hold no handle (WindowsFile::whileKept), so the only bound is the list's memory.
std::size_t MachineFileSystem::recordFilesToKeep() {
  return kMostFilesKept;
}

std::unique_ptr<File> MachineFileSystem::reuseRecordFile(const std::string& path,
                                                         std::unique_ptr<File>& kept) {
  const auto* file = dynamic_cast<const WindowsFile*>(kept.get());
  if (file == nullptr) return nullptr;
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) return nullptr;
  // The one look is the open itself: the name opened for reading, as openRecordFile opens it,
  // must reach the very file the counting pass opened (which was a regular file on disk then,
  // and its rights were asked then); anything else is opened afresh with every check.
  const HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info) || identityOf(info) != file->identity() ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  kept.reset();
  return std::make_unique<WindowsFile>(handle, interrupt_, sizeOf(info), identityOf(info));
}

std::unique_ptr<File> MachineFileSystem::openRecordFile(const std::string& path, int& error) {
  // A record file can only be a file on disk: a folder, a device (a DOS device name opens one in
  // every folder) or a pipe fails as a missing file does, and is never opened.
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  const DWORD attributes = ::GetFileAttributesW(name->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = lastError();
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // A record file that may not be written fails to open, though it is only ever read: the
  // attribute and the access list say so without a handle for writing. Where read permission is
  // enough, the open for reading asks for it.
  if (recordFileRights() == RecordFileRights::kReadAndWrite) {
    if (const int denied = accessFor(*name, AccessWanted::kWrite); denied != kFileOk) {
      error = denied;
      return nullptr;
    }
  }
  const HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = lastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  error = kFileOk;
  // The look once open gave the size: the count of a directory file's entries takes it from
  // there, with no second look.
  return std::make_unique<WindowsFile>(handle, interrupt_, sizeOf(info), identityOf(info));
}

std::unique_ptr<File> MachineFileSystem::openTextFile(const std::string& path, int& error) {
  const std::optional<std::wstring> name = systemName(located(path));
  if (!name) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // Any file that opens for reading, a device or a pipe included; a folder does not open so.
  const HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = lastError();
    return nullptr;
  }
  error = kFileOk;
  return std::make_unique<WindowsFile>(handle, interrupt_);
}

std::unique_ptr<File> MachineFileSystem::createTextFile(const std::string& path, int& error) {
  if (openListFile_ == nullptr) {
    error = ERROR_NOT_SUPPORTED;
    return nullptr;
  }
  return openListFile_(located(path), error, interrupt_);
}

std::optional<FileIdentity> MachineFileSystem::identify(const std::string& path) {
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) return std::nullopt;
  const HANDLE handle = openToAsk(*name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!ok) return std::nullopt;
  return identityOf(info);
}

std::optional<FileStatus> MachineFileSystem::status(const std::string& path) {
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) return std::nullopt;
  const HANDLE handle = openToAsk(*name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO times{};
  const BOOL ok = ::GetFileInformationByHandle(handle, &info) &&
                  ::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times);
  ::CloseHandle(handle);
  if (!ok) return std::nullopt;
  // The system's times count 100 ns ticks from 1601: only compared with each other and with now.
  constexpr std::int64_t kTick = 100;
  FileStatus status;
  status.identity = identityOf(info);
  status.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.modified = times.LastWriteTime.QuadPart * kTick;
  status.changed = times.ChangeTime.QuadPart * kTick;
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const std::int64_t nowTicks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  constexpr std::int64_t kLately = 2000000000;
  status.changedLately = std::max(status.modified, status.changed) > nowTicks * kTick - kLately;
  return status;
}

bool MachineFileSystem::exists(const std::string& path) {
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) return false;
  return ::GetFileAttributesW(name->c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::vector<std::string>> MachineFileSystem::listDirectory(const std::string& path,
                                                                         int& error) {
  const std::string located = this->located(path);
  const std::optional<std::wstring> folder = systemName(located);
  if (!folder || namesDevice(located)) {
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  std::wstring pattern = *folder;
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    // A folder with no entry at all (a drive's root can be one) lists as empty.
    const DWORD findError = ::GetLastError();
    error = kFileOk;
    if (findError == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
    error = static_cast<int>(findError);
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    const std::string name = utf8Name(entry.cFileName);
    if (name != "." && name != ".." && !name.empty()) names.push_back(name);
  } while (::FindNextFileW(find, &entry));
  const DWORD readError = ::GetLastError();
  ::FindClose(find);
  if (readError != ERROR_NO_MORE_FILES) {
    error = static_cast<int>(readError);
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());  // std::string orders by unsigned byte value
  error = kFileOk;
  return names;
}

int MachineFileSystem::checkAccess(const std::string& path, AccessWanted wanted) {
  const std::string located = this->located(path);
  const std::optional<std::wstring> name = systemName(located);
  if (!name || namesDevice(located)) return ERROR_FILE_NOT_FOUND;
  return accessFor(*name, wanted);
}

std::optional<FileIdentity> identifyKeepingStream(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK)
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return identityOf(info);
}

}  // namespace veldir
