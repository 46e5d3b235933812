#pragma once

#include <memory>
#include <string>

#include "console/file_system.h"
#include "console/interrupt.h"

namespace veldir {

/// Opens the list file for writing. Where the name reaches a regular file with no other link, or
/// nothing yet, the list is written to a new temporary file in the same folder (with the mode
/// a new file gets, or the mode, owner and group of the file it replaces; on Windows its access
/// list and attributes, put in its place with ReplaceFileW) that is renamed over the name at
/// the close: a run that ends early, or a close that fails, leaves the previous file
/// as it was. A symbolic link has its target replaced. Anything else (a FIFO, a device, a file
/// with other links, a folder where no temporary file can be made) is opened in place, created
/// or truncated, as any program would. On Windows an old list there is opened at once but kept
/// as it was, the new one copied over it at the close (windows_list_files.h), and the temporary
/// files that runs ended from outside left beside it are removed first. Null, and error set,
/// when it cannot be opened.
/// A call a signal cuts short is made again unless interrupt is requested (which ends the run).
std::unique_ptr<File> openListFileForWriting(const std::string& path, int& error,
                                             const Interrupt& interrupt);

}  // namespace veldir
