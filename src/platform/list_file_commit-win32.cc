#include <windows.h>

#include <string>

#include "platform/list_file_commit.h"
#include "platform/windows_list_files.h"

namespace veldir {

std::mutex& consoleEventsHeld() {
  static std::mutex held;
  return held;
}

std::string heldOverSignalName(int event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's close";
    case CTRL_LOGOFF_EVENT:
      return "the log-off";
    case CTRL_SHUTDOWN_EVENT:
      return "the shut-down";
    default:
      return "console event " + std::to_string(event);
  }
}

}  // namespace veldir
