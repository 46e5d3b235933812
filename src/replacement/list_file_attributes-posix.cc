#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "replacement/list_file_posix.h"

namespace veldir {

namespace {

/// True for an extended attribute the new list takes over: the access control list, and the
/// "user." and "security." namespaces. ("trusted." is the administrator's own, and
/// "system.posix_acl_default" belongs to folders only.)
bool isTakenOver(std::string_view name) {
  return name == "system.posix_acl_access" || name.starts_with("user.") ||
         name.starts_with("security.");
}

/// Reads what ask gives, growing the buffer while the size moves between asking and reading;
/// empty when the file system keeps none or will not tell.
template <typename Ask>
std::vector<char> readGrowing(Ask&& ask) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ask(nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const ssize_t got = ask(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) return {};
  }
  return {};
}

/// Copies the extended attributes that are taken over from the file named old to fd. The old
/// list is not a link (its name is the one links lead to), so nothing here follows one.
void copyExtendedAttributes(const std::string& old, int fd) {
  const std::vector<char> names = readGrowing(
      [&](char* buffer, std::size_t size) { return ::llistxattr(old.c_str(), buffer, size); });
  for (std::size_t at = 0; at < names.size();) {
    const std::string_view name(names.data() + at);
    at += name.size() + 1;
    if (!isTakenOver(name)) continue;
    const std::string key(name);
    // An attribute of no bytes is kept as such; one that cannot be read is left out.
    errno = 0;
    const std::vector<char> value = readGrowing([&](char* buffer, std::size_t size) {
      return ::lgetxattr(old.c_str(), key.c_str(), buffer, size);
    });
    if (value.empty() && errno != 0) continue;
    (void)::fsetxattr(fd, key.c_str(), value.data(), value.size(), 0);
  }
}

}  // namespace

void takeOverAttributes(int fd, const std::string& old, const struct stat& st) {
  // The owner first, since a change of owner may clear mode bits; the access list after the
  // mode, which would otherwise set its mask.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  (void)::fchmod(fd, st.st_mode & 07777);
  copyExtendedAttributes(old, fd);
}

}  // namespace veldir
