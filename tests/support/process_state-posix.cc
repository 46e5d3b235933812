/*
 * Answers questions about processes by reading /proc, and builds waits on those answers by
 * polling. The state letters come from one parser for processes and threads alike, and the waits
 * hand a check on them to waitUntil. Finding who holds a file open compares file identities across
 * the descriptors of other processes.
 */
#include "support/process_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace veldir::testing {

namespace {

/// The state letter of a stat file of /proc: the field after the command's name, which ends at
/// the last ")" (the name may hold blanks and parentheses).
std::optional<char> stateIn(const std::string& statFile) {
  std::ifstream in(statFile);
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  // For "7 (a)) S 1" the last ")" is at 5, so the letter is at 7. A file that cannot be read
  // leaves the text empty and gives none.
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 2 >= stat.size()) return std::nullopt;
  return stat[end + 2];
}

}  // namespace

bool waitUntil(const std::function<bool()>& ready, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    // Asking once more counts a state reached during the last sleep.
    if (std::chrono::steady_clock::now() > deadline) return ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<char> processState(pid_t pid) {
  return stateIn("/proc/" + std::to_string(pid) + "/stat");
}

std::optional<char> threadState(pid_t tid) {
  return stateIn("/proc/self/task/" + std::to_string(tid) + "/stat");
}

bool waitUntilWaiting(pid_t pid, double seconds) {
  // An absent state never equals 'S', so a process that is gone runs out the time and gives false.
  return waitUntil([pid] { return processState(pid) == 'S'; }, seconds);
}

bool waitUntilEnded(pid_t pid, double seconds) {
  return waitUntil(
      [pid] {
        const std::optional<char> state = processState(pid);
        return !state || *state == 'Z' || *state == 'X';
      },
      seconds);
}

std::optional<pid_t> processHolding(const std::string& path) {
  struct stat wanted {};
  // Device and inode identify the file, so a holder that opened it under another name or link is
  // found too.
  if (stat(path.c_str(), &wanted) != 0) return std::nullopt;
  std::error_code ignored;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = process.path().filename().string();
    // Only names made of digits are process folders, which also keeps stol from throwing on the
    // others.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == getpid()) continue;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
      struct stat open {};
      if (stat(fd.path().c_str(), &open) == 0 && open.st_dev == wanted.st_dev &&
          open.st_ino == wanted.st_ino) {
        return pid;
      }
    }
  }
  return std::nullopt;
}

}  // namespace veldir::testing
