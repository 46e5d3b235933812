#include <windows.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "names/drive_folders.h"
#include "platform/win32_file.h"

namespace veldir {

DriveFolders processDriveFolders() {
  // The variables are read in UTF-16, as the system keeps them, and held as UTF-8 like every
  // other name inside.
  std::unordered_map<std::string, std::string> values;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = driveVariableName(letter);
    const std::wstring wideVariable(variable.begin(), variable.end());
    const DWORD needed = ::GetEnvironmentVariableW(wideVariable.c_str(), nullptr, 0);
    if (needed == 0) continue;
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideVariable.c_str(), value.data(), needed);
    if (length == 0 || length >= needed) continue;
    value.resize(length);
    values[variable] = utf8Name(value.c_str());
  }
  DriveFolders drives = DriveFolders::fromEnvironment([&values](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  });
  // A letter with no variable is the machine's own drive: its root, so that names under it are
  // resolved as any other folder's (letter case, the 8.3 form).
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!drives.folderOf(letter)) drives.setMachineDrive(letter);
  }
  return drives;
}

}  // namespace veldir
