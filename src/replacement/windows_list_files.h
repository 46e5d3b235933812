#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/console_events_held.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The pieces of the list file's replacement on Windows (list_file_replacement-win32.cc) that
// stand in files of their own: the list that is copied over the old one at the close
// (list_file_copy-win32.cc), under the names its POSIX half gives them (list_file_posix.h). The
// temporary files that runs ended from outside leave are removed by removeStaleTemporaryLists
// (list_file_replacement.h, list_file_leftovers-win32.cc).

/// Opens a list that is written where it stands (it has other hard links, it is reached through
/// a link, no temporary file can stand beside it) so that the old one stays as it was until the
/// close: opened for writing at once, not truncated (so that a list that may not be written
/// fails here), the new list written to a file of the system's temporary folder that the system
/// deletes when it is closed, however the process ends, and copied over the old list at the
/// close. A device or a pipe, and a list where no such file can be made, is written in place.
/// Null, and error set, when the list cannot be opened for writing.
std::unique_ptr<File> openStagedListFile(const std::wstring& name, int& error,
                                         const Interrupt& interrupt);

/// The folder part of a name: up to its last separator, the drive of a drive-relative name
/// ("C:"), else "." for a bare name.
std::string folderOf(const std::string& path);

/// Gives a new file the access list of the one it replaces, and those of its attributes that
/// kept names, as far as the system lets it. ReplaceFileW merges them too where it can; done
/// first, they hold also where it does not (Wine), and for the plain move that stands in for it.
void takeOverAttributes(const std::wstring& old, const wchar_t* replacement, DWORD kept);

/// Writes size bytes at offset of a file: 0 or the failure code. What the copy over an old list
/// writes to it goes through one (writeListBytesAt, or in a test one that fails).
using ListWrite =
    std::function<int(HANDLE file, const char* bytes, std::size_t size, std::uint64_t offset)>;

/// Writes all of size bytes at offset of a file: 0, or the write's failure code.
int writeListBytesAt(HANDLE file, const char* bytes, std::size_t size, std::uint64_t offset);

/// Puts the bytes of from in place of those of to (the old list, open for writing, and for
/// reading too where readable), each write to it through write: the pieces that differ
/// written, the length cut to the new one, flushed to the disk. Room for the new length is made
/// sure of before the first old byte is overwritten (the new bytes past the old end written
/// first, cut back off when that fails), and every old byte overwritten or cut off is kept first
/// in a file of the system's temporary folder that the system deletes when it is closed: a copy
/// that cannot finish puts them back and cuts the list to its old length, so that it is the old
/// list as it was. (A list that may not be read cannot be compared or kept: it is written whole,
/// and only its length is put back.) 0 or the failure code.
int copyListOver(HANDLE from, HANDLE to, bool readable, const ListWrite& write);

}  // namespace veldir
