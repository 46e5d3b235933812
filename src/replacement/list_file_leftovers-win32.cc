#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32_file.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"
#include "replacement/windows_list_files.h"

namespace veldir {

namespace {

/// The security identifiers that stand for this process's user as a file's owner: the user and
/// the default owner of what it creates (for an administrator, that may be the Administrators
/// group). None where the process's token cannot be read.
class ProcessOwners {
 public:
  ProcessOwners() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    if (read(token, TokenUser, user_))
      userSid_ = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    if (read(token, TokenOwner, owner_))
      ownerSid_ = reinterpret_cast<TOKEN_OWNER*>(owner_.data())->Owner;
    ::CloseHandle(token);
  }

  /// True when the file's owner is one of them; false where it has none the system can tell.
  bool own(const std::wstring& file) const {
    DWORD needed = 0;
    ::GetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<unsigned char> descriptor(needed);
    if (!::GetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed,
                            &needed)) {
      return false;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || owner == nullptr)
      return false;
    return (userSid_ != nullptr && ::EqualSid(owner, userSid_)) ||
           (ownerSid_ != nullptr && ::EqualSid(owner, ownerSid_));
  }

 private:
  /// Reads one part of the token into its buffer; false where it cannot be read.
  static bool read(HANDLE token, TOKEN_INFORMATION_CLASS kind, std::vector<unsigned char>& into) {
    DWORD needed = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &needed);
    into.resize(needed);
    return needed > 0 && ::GetTokenInformation(token, kind, into.data(), needed, &needed);
  }

  std::vector<unsigned char> user_;
  std::vector<unsigned char> owner_;
  PSID userSid_ = nullptr;   // within user_
  PSID ownerSid_ = nullptr;  // within owner_
};

/// True while the process of that id runs; a process that cannot be asked (another user's) is
/// taken to run.
bool processRuns(DWORD id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const BOOL asked = ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return !asked || code == STILL_ACTIVE;
}

}  // namespace

void removeStaleTemporaryLists(const std::string& folder) {
  const std::optional<std::wstring> wideFolder = systemName(folder);
  if (!wideFolder) return;
  std::wstring prefix = *wideFolder;
  if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L':') prefix += L'\\';
  const std::wstring pattern = prefix + L".veldir-*.tmp";
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const ProcessOwners owners;
  const DWORD self = ::GetCurrentProcessId();
  do {
    // The pattern matches short names too: the whole name is checked again.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const std::optional<std::uint64_t> process =
        temporaryListProcess(utf8Name(entry.cFileName), MAXDWORD);
    if (!process) continue;
    const auto id = static_cast<DWORD>(*process);
    if (id != self && processRuns(id)) continue;
    const std::wstring name = prefix + entry.cFileName;
    if (!owners.own(name)) continue;
    if (id != self) {
      (void)::DeleteFileW(name.c_str());
      continue;
    }
    // One of this process's id is an ended process's whose id came round again, unless this
    // run has it open (its list, swept again as the history's turn is taken beside it): only a
    // file no one has open can be opened unshared, and then goes as it is closed.
    const HANDLE unshared = ::CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (unshared != INVALID_HANDLE_VALUE) ::CloseHandle(unshared);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
}

}  // namespace veldir
