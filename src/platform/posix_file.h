#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The pieces of the machine's file services (file_system-posix.cc) that the list file's
// replacement (list_file_replacement-posix.cc) builds on.

/// A File on an open descriptor, which it owns and closes; a call a signal cuts short is made
/// again unless interrupt is requested (which ends the run).
std::unique_ptr<File> adoptDescriptor(int fd, const Interrupt& interrupt);

/// Opens path with flags (mode 0666 when it creates), made again after a signal unless interrupt
/// is requested (which ends the run). The descriptor, or -1 with error set.
int openDescriptor(const std::string& path, int flags, int& error, const Interrupt& interrupt);

}  // namespace veldir
