#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace veldir {

/// The real program: builds the platform (terminal or transcript, system clock, the machine's
/// files), runs veldir on the command line and returns its exit code.
int runFromCommandLine(int argc, char** argv);

/// The arguments after the program's name, in UTF-8: argv as it stands on POSIX systems; on
/// Windows the command line as the system keeps it, in UTF-16 (argc and argv unused).
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// The machine's own files (MachineFileSystem).
std::unique_ptr<FileSystem> machineFileSystem();

}  // namespace veldir
