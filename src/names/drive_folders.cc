/*
 * Keeps a folder and a machine-drive flag per letter in two arrays with one shared index.
 * Environment values arrive through set, which clears the flag; setMachineDrive stores the root
 * and raises it. Other characters are ignored on writing and find nothing on reading.
 */
#include "names/drive_folders.h"

#include <cstddef>

#include "names/board_name_rules.h"

namespace veldir {

namespace {

// Needs a letter that passed isDriveLetter, or the index leaves the arrays: 'c' folds to 'C' and
// gives 2.
std::size_t slotOf(char letter) {
  return static_cast<std::size_t>(foldAscii(letter) - 'A');
}

bool isDriveLetter(char letter) {
  const char upper = foldAscii(letter);
  return upper >= 'A' && upper <= 'Z';
}

}  // namespace

DriveFolders DriveFolders::fromEnvironment(const std::function<const char*(const char*)>& lookup) {
  DriveFolders drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const char* value = lookup(driveVariableName(letter).c_str())) drives.set(letter, value);
  }
  return drives;
}

void DriveFolders::set(char letter, const std::string& folder) {
  if (!isDriveLetter(letter)) return;
  std::optional<std::string>& slot = folders_[slotOf(letter)];
  machineDrives_[slotOf(letter)] = false;
  if (folder.empty()) {
    slot.reset();
  } else {
    slot = folder;
  }
}

void DriveFolders::setMachineDrive(char letter) {
  if (!isDriveLetter(letter)) return;
  folders_[slotOf(letter)] = std::string(1, foldAscii(letter)) + ":\\";
  machineDrives_[slotOf(letter)] = true;
}

bool DriveFolders::isMachineDrive(char letter) const {
  return isDriveLetter(letter) && machineDrives_[slotOf(letter)];
}

const std::optional<std::string>& DriveFolders::folderOf(char letter) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::optional<std::string> kNone;
  return isDriveLetter(letter) ? folders_[slotOf(letter)] : kNone;
}

std::string driveVariableName(char letter) {
  return std::string("VELDIR_DRIVE_") + foldAscii(letter);
}

}  // namespace veldir
