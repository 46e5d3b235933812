#pragma once

#include <functional>

namespace veldir {

/// What a run takes from its environment besides the drive variables (drive_folders.h). Read
/// once, by each program's entry, and handed down through what the entry builds.
struct EnvironmentSettings {
  /// VELDIR_READ_ONLY=1: read permission is enough for every record file of the board.
  bool readOnlyBoard = false;
  /// NO_COLOR set and not empty: the live screen is drawn without colour.
  bool noColour = false;
  /// TERM says the terminal takes no escape sequences: the screen goes out as the transcript,
  /// as through a pipe.
  bool plainTerminal = false;

  /// Reads the variables through lookup (a variable's value, null when unset). TERM=dumb is a
  /// plain terminal; so is an unset or empty TERM where unsetTermIsPlain (POSIX systems, where
  /// every terminal names itself in TERM; a Windows console is described by no TERM).
  static EnvironmentSettings fromEnvironment(const std::function<const char*(const char*)>& lookup,
                                             bool unsetTermIsPlain);
};

/// The settings of this process's environment, by the rule of its system.
EnvironmentSettings processEnvironmentSettings();

}  // namespace veldir
