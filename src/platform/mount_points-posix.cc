#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/mount_points.h"

namespace veldir {

namespace {

/// One octal digit's value, or -1.
int octalDigit(char c) {
  return c >= '0' && c <= '7' ? c - '0' : -1;
}

/// field with the table's escapes (a backslash and three octal digits) undone.
std::string unescaped(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const int high = octalDigit(field[i + 1]);
      const int middle = octalDigit(field[i + 2]);
      const int low = octalDigit(field[i + 3]);
      if (high >= 0 && middle >= 0 && low >= 0) {
        text += static_cast<char>(high * 64 + middle * 8 + low);
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

/// The whole of what a descriptor reads; false when a read fails.
bool readAll(int fd, std::string& text) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

/// The folder a mount point lies in: its name up to the last "/", "/" for one in the root.
std::string_view folderOf(std::string_view point) {
  const std::size_t slash = point.find_last_of('/');
  return slash == 0 ? point.substr(0, 1) : point.substr(0, slash);
}

}  // namespace

std::vector<std::string> mountPointsIn(std::string_view table) {
  std::vector<std::string> points;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    // Fields: mount id, parent id, major:minor, root, mount point, then options.
    int skipped = 0;
    for (; skipped < 4; ++skipped) {
      const std::size_t blank = line.find(' ');
      if (blank == std::string_view::npos) break;
      line.remove_prefix(blank + 1);
    }
    if (skipped < 4) continue;
    const std::string_view point = line.substr(0, line.find(' '));
    if (!point.empty()) points.push_back(unescaped(point));
  }
  return points;
}

namespace {

/// The name of the open folder fd as this process reaches it, which is how the table names
/// mount points (a mount is seen only below the mount it was made on); none where the system
/// does not give it.
std::optional<std::string> folderNameOf(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char name[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), name, sizeof name);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof name || name[0] != '/') {
    return std::nullopt;
  }
  return std::string(name, static_cast<std::size_t>(length));
}

/// The mount points of this process's table; none where it cannot be read, or where it names
/// one that is not a full name (the table cannot then be compared with names).
std::optional<std::vector<std::string>> processMountPoints() {
  const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (table < 0) return std::nullopt;
  std::string text;
  const bool read = readAll(table, text);
  ::close(table);
  if (!read) return std::nullopt;
  std::vector<std::string> points = mountPointsIn(text);
  for (const std::string& point : points) {
    if (point.empty() || point.front() != '/') return std::nullopt;
  }
  return points;
}

}  // namespace

bool mountedInFolder(int fd) {
  const std::optional<std::string> folder = folderNameOf(fd);
  if (!folder) return true;
  const std::optional<std::vector<std::string>> points = processMountPoints();
  if (!points) return true;
  for (const std::string& point : *points) {
    if (point != "/" && folderOf(point) == *folder) return true;
  }
  return false;
}

std::optional<bool> mountedOnEntry(int folder, std::string_view leaf) {
  const std::optional<std::string> name = folderNameOf(folder);
  if (!name || leaf.empty() || leaf.find('/') != std::string_view::npos) return std::nullopt;
  const std::optional<std::vector<std::string>> points = processMountPoints();
  if (!points) return std::nullopt;
  std::string entry = *name == "/" ? std::string() : *name;
  entry += '/';
  entry += leaf;
  for (const std::string& point : *points) {
    if (point == entry) return true;
  }
  return false;
}

}  // namespace veldir
