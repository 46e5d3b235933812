#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The pieces of the list file's replacement on POSIX systems (list_file_replacement-posix.cc
// puts them together); the jobs that Windows has too are named once in list_file_replacement.h,
// and those whose arguments are the system's own (openStagedListFile, copyListOver) bear the same
// names in windows_list_files.h.

/// Blocks every catchable signal for its lifetime, so that what it guards (a temporary file and
/// its name kept for the signal handlers, a list being copied over the old one) is done whole
/// as far as a signal handler can see.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

/// The folder part of a name ("." for a bare name), with no separator at its end but for "/".
std::string folderOf(const std::string& path);

/// The name that the list file's name reaches once every symbolic link at its end is followed
/// (a relative link from the link's own folder; links among the folders are the system's to
/// follow). A link in a sticky folder that others may write is followed only when the effective
/// user or the folder's owner owns it, at every link of a chain, as the system's protection of
/// such folders has it, whatever that protection is set to. A link whose text does not say where
/// it leads (a descriptor's link under /proc: a pipe, a file since removed) ends the walk, and
/// is the name given back, for the system to follow. Names are taken from base when they are
/// relative and base is not empty; the name given back is in the form given. None, error set,
/// for a link that may not be followed (EACCES), too many links (ELOOP), or a link that cannot
/// be read.
std::optional<std::string> followListFileLinks(const std::string& base, const std::string& name,
                                               int& error);

/// True when path is in the /proc file system, whose links the system follows to open files
/// (a descriptor's link), whatever their text says.
bool isProcessLink(const std::string& path);

/// Gives the new list file (open as fd) what the old one (named old, as st tells of it) has
/// that a new file does not: its owner and group where the system allows it (or at least its
/// group), its mode, then its access control list and its extended attributes of the "user."
/// and "security." namespaces, those that the user may set. Whatever cannot be set is left.
void takeOverAttributes(int fd, const std::string& old, const struct stat& st);

/// Opens the list file target to be written elsewhere first and copied over it at the close: a
/// file with no name in the system's temporary folder ($TMPDIR, else /tmp) takes the list.
/// Where target exists (old is its status) it is opened for writing now, without truncating
/// it, so that a list that may not be written is refused at once; where it does not, its folder
/// is asked now whether it may be written, and the list is created there at the close. A list
/// discarded, or a close that fails before the copy begins, leaves target as it was.
std::unique_ptr<File> openStagedListFile(const std::string& target, const struct stat* old,
                                         int& error, const Interrupt& interrupt);

/// A file with no name, open for reading and writing, in the system's temporary folder
/// ($TMPDIR where it takes one, else /tmp); -1 with error set when none can be made.
int unnamedStagingFile(int& error);

/// Puts the bytes of from in place of those of to (the old list, open for writing, and for
/// reading too where readable): the pieces that differ written, the length cut to the new one,
/// flushed to the disk. Room for the new length is made sure of before the first old byte is
/// overwritten (reserved, or where the file system cannot reserve, the new bytes past the old
/// end written first), and every old byte overwritten or cut off is kept first in a file with no
/// name in the system's temporary folder: a copy that cannot finish puts them back and cuts the
/// list to its old length, so that it is the old list as it was. (A list that may not be read
/// cannot be compared or kept: it is written whole, and only its length is put back.) 0 or the
/// failure code.
int copyListOver(int from, int to, bool readable);

/// fsync, where an answer of "not supported here" (EINVAL) counts as done: 0 or the failure code.
int syncToDisk(int fd);
/// Flushes the folder of target to the disk, so that an entry made or renamed there is on it;
/// where the folder may not be opened, the whole file system that file (open) is on.
int syncFolderOf(const std::string& target, int file);

}  // namespace veldir
