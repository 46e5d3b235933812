#pragma once

// Windows builds only: the lock that the console's event handler (interrupt-win32.cc) shares
// with the list file's replacement (list_file_commit-win32.cc holds it).

#include <mutex>

namespace veldir {

/// Held by the replacement from the moment the new list starts to take the old one's place
/// until it is there, and by the console's event handler before it acts on an event: an event
/// that comes meanwhile waits, and is then held over once the new list is in place
/// (list_file_commit.h), as a signal is on POSIX systems.
std::mutex& consoleEventsHeld();

}  // namespace veldir
