#pragma once

// Waits on what the system tells of a process, so that a test waits for the state it needs (the
// program blocked in a read, ended) instead of for a time it guesses. POSIX systems with /proc
// (process_state-posix.cc).

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace veldir::testing {

/// Kills the test (SIGALRM) if a call that must not block does, within 10 s of its making.
class BlockingGuard {
 public:
  BlockingGuard() { alarm(10); }
  ~BlockingGuard() { alarm(0); }
  BlockingGuard(const BlockingGuard&) = delete;
  BlockingGuard& operator=(const BlockingGuard&) = delete;
};

/// Asks ready every 20 ms until it holds or seconds have passed; its last answer.
bool waitUntil(const std::function<bool()>& ready, double seconds);

/// The state of a process as /proc/<pid>/stat tells it: 'R' running, 'S' asleep in a call that
/// waits (a read of an empty pipe, a write to a full one), 'Z' ended and not yet waited for, and
/// so on; none once it is gone.
std::optional<char> processState(pid_t pid);
/// The same for a thread of this process (/proc/self/task/<tid>/stat).
std::optional<char> threadState(pid_t tid);

/// Waits up to seconds until the process (its main thread) waits in a call; true when it does.
bool waitUntilWaiting(pid_t pid, double seconds);
/// Waits up to seconds until the process has ended (waited for or not); true when it has.
bool waitUntilEnded(pid_t pid, double seconds);

/// A process other than this one that has the file of that name open; none when there is none
/// (or /proc cannot tell).
std::optional<pid_t> processHolding(const std::string& path);

}  // namespace veldir::testing
