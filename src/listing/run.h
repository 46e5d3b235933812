#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/short_string.h"
#include "common/caller_state.h"
#include "common/user_record.h"
#include "files/text_writer.h"
#include "listing/records.h"
#include "names/board_names.h"
#include "names/drive_folders.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_probe.h"
#include "screen/console.h"

namespace veldir {

class RunObserver;

/// The platform a run works on: the real terminal, clock, files and environment, or a test's
/// fakes.
struct Platform {
  Console& console;
  const Clock& clock;
  /// How long the run has lasted: it bounds how often a folder is listed again.
  const SteadyClock& steadyClock;
  FileSystem& files;
  /// What the list file guard asks of the same files and nothing else asks.
  ListFileProbe& listFileProbe;
  /// The folders VELDIR_DRIVE_A to VELDIR_DRIVE_Z name for the board's drive letters.
  DriveFolders drives = {};
  /// The files behind standard output and standard error that the list file must not be
  /// (see identifyKeepingStream).
  std::vector<FileIdentity> standardStreams = {};

  /// The run's interrupt: the console's (the machine's files hold the same one).
  Interrupt& interrupt() const { return console.interrupt(); }
};

/// The run context: what start-up sets and the scan reads. Start-up fills it (readStatusRecord,
/// parseCommandLine); the stages after it take it as const. It lives as long as the stages do
/// (runProgram, in the driver). The list file is owned apart from it (parseCommandLine returns
/// it), beside it for the same time.
struct Run {
  explicit Run(Platform p)
      : platform(p), names(platform.files, platform.drives, platform.steadyClock) {}

  Platform platform;
  /// Resolves every name formed from the board's data, for the guard and both passes. Its
  /// listings are a cache, kept by a run that is otherwise read only.
  mutable BoardNames names;
  StatusRecord status;
  UserRecord referenceUser;
  CallerState caller;
  bool showExtendedDescriptions = true;
  /// The first argument as typed, in full (what is shown is cut to 255 characters).
  std::string listFileName;
  /// dataPath followed by the file's name; user.lst is formed but never opened.
  std::string userListName;
  std::string uploadsName;
  std::string verboseName;
  /// What watches the run (listing/run_observer.h): none for veldir's own runs; for
  /// veldir-explain, which the run then tells what it does instead of writing anything.
  RunObserver* observer = nullptr;
};

}  // namespace veldir
