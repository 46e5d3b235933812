#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace veldir {

/// The folders that stand for the board's drive letters in names formed from its data: the
/// sysop sets VELDIR_DRIVE_C=/srv/dos/c for drive C. A letter whose variable is unset or empty
/// has none, and "C:" is then a plain folder name; on Windows it has the machine's own drive.
class DriveFolders {
 public:
  /// Reads VELDIR_DRIVE_A to VELDIR_DRIVE_Z through lookup (a variable's value, null when unset).
  static DriveFolders fromEnvironment(const std::function<const char*(const char*)>& lookup);

  /// Makes folder stand for drive letter (either case); an empty folder takes it away.
  void set(char letter, const std::string& folder);
  /// Makes the machine's own drive of that letter stand for it: its root, "C:\".
  void setMachineDrive(char letter);
  /// True when the letter's folder is the machine's drive, not one a variable names.
  bool isMachineDrive(char letter) const;
  /// The folder that stands for drive letter (either case), none when no variable names one.
  const std::optional<std::string>& folderOf(char letter) const;

 private:
  std::array<std::optional<std::string>, 26> folders_;
  std::array<bool, 26> machineDrives_{};
};

/// "VELDIR_DRIVE_C" for drive letter c or C.
std::string driveVariableName(char letter);

/// The drive folders this process's environment names.
DriveFolders processDriveFolders();

}  // namespace veldir
