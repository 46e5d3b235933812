#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "replacement/list_file_probe.h"

namespace veldir {

/// The real process, what main calls: sets the process up for a run (standard descriptors or
/// handles, signals, the interrupt, the cleanup of an unfinished list file), reads the
/// environment, makes the machine's files and clock, chooses the screen's output (drawn live on
/// a terminal, else the transcript), runs veldir on the command line and returns its exit code.
int runProcess(int argc, char** argv);

/// The arguments after the program's name, in UTF-8: argv as it stands on POSIX systems; on
/// Windows the command line as the system keeps it, in UTF-16 (argc and argv unused).
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// The machine's own files and the list file guard's probe of them, made together.
struct MachineFiles {
  MachineFileSystem files;
  MachineListFileProbe listFileProbe{files};
};

/// The machine's own files, from the current directory.
std::unique_ptr<MachineFiles> machineFiles();

}  // namespace veldir
