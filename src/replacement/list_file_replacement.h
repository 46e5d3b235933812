#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The list file's replacement: each job named once here, for both systems' halves
// (list_file_replacement-posix.cc and list_file_replacement-win32.cc choose how a list is
// replaced; the pieces each system alone has are list_file_posix.h and windows_list_files.h).

/// Opens the list file for writing, so that the new list takes the old one's place only at the
/// close: a run that ends early, or a close that fails, leaves the previous file as it was.
/// On POSIX systems the symbolic links at the end of the name are followed first
/// (followListFileLinks: a link the system's protection of sticky folders would not follow is
/// refused, EACCES). A regular file with no other link, or nothing yet, gets a new temporary
/// file in the same folder (with the mode a new file gets, or the old file's mode, owner,
/// group, access control list and extended attributes), flushed to the disk and renamed over
/// the name at the close, the folder then flushed too; temporary files that killed runs left
/// there are removed. A list that cannot be replaced by a rename (other links, a folder that may
/// not be written or only takes appends, no room for the temporary name) is written to the
/// system's temporary folder and copied over it at the close (copyListOver: room made sure of
/// first, only what differs written, the old bytes put back when it cannot finish), runs on one
/// such list taking turns (a lock on it, waited for while a signal can still end the run). The
/// rename and the copy are the commit point (list_file_commit.h): signals are held through them,
/// an interrupt asked before them ends the run with the old list, and once the new list is in
/// place a signal is only noted. A FIFO or a device is written as a stream. On Windows a temporary
/// file beside it, given the old list's access list and attributes, is put in its place with
/// ReplaceFileW; an old list there that cannot be moved over (other links, a link, no temporary
/// file beside it) is opened at once but kept as it was, the new one copied over it at the close
/// (windows_list_files.h), and the temporary files that runs ended from outside left beside it are
/// removed first. Null, and error set, when it cannot be opened. A call a signal cuts short is made
/// again unless interrupt is requested (which ends the run).
std::unique_ptr<File> openListFileForWriting(const std::string& path, int& error,
                                             const Interrupt& interrupt);

/// Makes the machine's files open the list file through openListFileForWriting
/// (MachineFileSystem::createTextFile): what each program's entry does, and a test that writes a
/// list through the machine's files.
void replaceListFilesIn(MachineFileSystem& files);

/// Makes the machine's files read the history kept with --history (openHistoryFileAt) and
/// nothing more: no turn is taken on it and no new one made (both fail, ENOSYS). For a program
/// that only looks at what a run would do (veldir-explain).
void readHistoriesIn(MachineFileSystem& files);

/// Removes the temporary file of a list file being replaced, when there is one: the previous list
/// stays as it was. Async-signal-safe (the removal of a name kept in a static buffer), so that the
/// handler of a signal or console event that ends the process calls it.
void removeUnfinishedListFile() noexcept;

/// Removes from the folder (a name) the temporary list files of runs that ended before their
/// close (killed, crashed; on Windows TerminateProcess): only names of the temporary list's form
/// (temporaryListProcess, temporary_list_name.h), regular files of this process's user, whose
/// process no longer runs. On POSIX systems a file of this process's own id is never taken; on
/// Windows it is taken for one an ended process left where no one has it open (this run's own
/// list and history are open while they are written). Whatever cannot be looked at or removed
/// stays.
void removeStaleTemporaryLists(const std::string& folder);

}  // namespace veldir
