/*
 * Removes temporary lists left in a folder by runs that have ended: the process id comes from the
 * entry's name, and a regular file of the effective user is deleted only when that process is
 * gone. Failures are passed over in silence.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "replacement/list_file_posix.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"

namespace veldir {

namespace {

/// True when the process is known to be gone: signal 0 finds no such process.
bool processIsGone(pid_t pid) {
  // EPERM fails the call too, but for a process that exists, so only ESRCH counts.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void removeStaleTemporaryLists(const std::string& folderName) {
  const int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* dir = ::fdopendir(folder);
  // On success the stream owns folder and closedir closes it; only here is it closed by hand.
  if (dir == nullptr) {
    ::close(folder);
    return;
  }
  const pid_t self = ::getpid();
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<std::uint64_t> process =
        temporaryListProcess(entry->d_name, std::numeric_limits<pid_t>::max());
    if (!process) continue;
    const auto pid = static_cast<pid_t>(*process);
    if (pid == self) continue;
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != user || !processIsGone(pid)) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace veldir
