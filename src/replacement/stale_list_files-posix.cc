#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "replacement/list_file_posix.h"
#include "replacement/list_file_replacement.h"

namespace veldir {

namespace {

constexpr std::string_view kPrefix = ".veldir-";
constexpr std::string_view kSuffix = ".tmp";

bool isDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool isHexadecimal(char c) {
  return isDecimal(c) || (c >= 'a' && c <= 'f');
}

/// True when the process is known to be gone: signal 0 finds no such process.
bool processIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temporaryListLeaf(pid_t pid, unsigned long unique) {
  char leaf[64];
  std::snprintf(leaf, sizeof leaf, ".veldir-%ld-%lx.tmp", static_cast<long>(pid), unique);
  return leaf;
}

std::optional<pid_t> temporaryListProcess(std::string_view leaf) {
  if (!leaf.starts_with(kPrefix) || !leaf.ends_with(kSuffix)) return std::nullopt;
  leaf = leaf.substr(kPrefix.size(), leaf.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = leaf.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == leaf.size()) return std::nullopt;
  long long pid = 0;
  for (const char c : leaf.substr(0, dash)) {
    if (!isDecimal(c)) return std::nullopt;
    pid = pid * 10 + (c - '0');
    if (pid > INT_MAX) return std::nullopt;
  }
  for (const char c : leaf.substr(dash + 1)) {
    if (!isHexadecimal(c)) return std::nullopt;
  }
  // 0 would ask about this process's group, never one process.
  if (pid == 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

void removeStaleTemporaryLists(const std::string& folderName) {
  const int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* dir = ::fdopendir(folder);
  if (dir == nullptr) {
    ::close(folder);
    return;
  }
  const pid_t self = ::getpid();
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> pid = temporaryListProcess(entry->d_name);
    if (!pid || *pid == self) continue;
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != user || !processIsGone(*pid)) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace veldir
