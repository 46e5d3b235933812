#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file_result.h"
#include "replacement/list_file_posix.h"

namespace veldir {

namespace {

/// The name a link's target stands for: an absolute target as it is, a relative one in the
/// link's own folder.
std::string joinTarget(const std::string& link, const std::string& target) {
  if (target.front() == '/') return target;
  const std::size_t slash = link.rfind('/');
  if (slash == std::string::npos) return target;
  return link.substr(0, slash + 1) + target;
}

/// True when the link (path, st its lstat) may be followed: not in a sticky folder that others
/// may write, or owned by the effective user or by the folder's owner. Otherwise sets error.
bool mayFollow(const std::string& path, const struct stat& st, int& error) {
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) {
    error = errno;
    return false;
  }
  const bool guarded = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (guarded && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid) {
    error = EACCES;
    return false;
  }
  return true;
}

/// True when the name a link's text gives reaches what the system reaches through the link
/// itself, or both reach nothing (a dangling link); false only for a link of /proc, where a
/// descriptor's link reads as "pipe:[...]", or as the name of a file since removed or not seen
/// from here.
bool textLeadsWhereTheLinkDoes(const std::string& link, const std::string& text) {
  if (!isProcessLink(link)) return true;
  struct stat through {};
  if (::stat(link.c_str(), &through) != 0) return true;
  struct stat named {};
  return ::stat(text.c_str(), &named) == 0 && named.st_dev == through.st_dev &&
         named.st_ino == through.st_ino;
}

}  // namespace

bool isProcessLink(const std::string& path) {
  struct statfs fs {};
  return ::statfs(folderOf(path).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<std::string> followListFileLinks(const std::string& base, const std::string& name,
                                               int& error) {
  constexpr int kMostLinks = 40;  // as the system's own limit before ELOOP
  error = kFileOk;
  // A name that ends in "/" can only be a folder: it fails to open as it is.
  if (name.empty() || name.back() == '/') return name;
  const auto located = [&](const std::string& path) {
    return base.empty() || path.front() == '/' ? path : base + "/" + path;
  };
  std::string reached = name;
  for (int links = 0; links <= kMostLinks; ++links) {
    const std::string path = located(reached);
    struct stat st {};
    // Whatever else stops the walk (a folder missing, not searchable) is the open's to report.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return reached;
    if (!mayFollow(path, st, error)) return std::nullopt;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) {
      error = errno;
      return std::nullopt;
    }
    if (n == 0 || static_cast<std::size_t>(n) >= sizeof target) {
      error = n == 0 ? ENOENT : ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string next = joinTarget(reached, std::string(target, static_cast<std::size_t>(n)));
    if (!textLeadsWhereTheLinkDoes(path, located(next))) return reached;
    reached = next;
  }
  error = ELOOP;
  return std::nullopt;
}

}  // namespace veldir
