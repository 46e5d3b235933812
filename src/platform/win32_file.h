#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The pieces of the machine's file services on Windows (file_system-win32.cc) that the list
// file's replacement (list_file_replacement-win32.cc) builds on.

/// A File on an open handle, which it owns and closes; the interrupt is looked at after each
/// read of a stream, so that a prefile read from a pipe ends the run when it is requested.
std::unique_ptr<File> adoptHandle(HANDLE handle, const Interrupt& interrupt);

/// The UTF-16 name the system is given for a UTF-8 name: "/" made "\", and a name longer than
/// the classic path limit made absolute in the "\\?\" form. None for a name that is not UTF-8.
std::optional<std::wstring> systemName(const std::string& utf8);

/// The UTF-8 form of a UTF-16 name from the system.
std::string utf8Name(const wchar_t* name);

/// True when the last component of a name is a DOS device name (CON, PRN, AUX, NUL, COM1 to
/// COM9, LPT1 to LPT9), in any letter case, with any extension: such a name opens the device in
/// every folder; or a name in the device namespace ("\\.\", where pipes are).
bool namesDevice(const std::string& name);

/// Whether the file a system name reaches may be written: 0, its error when it is missing,
/// ERROR_ACCESS_DENIED when its read-only attribute or its access list forbids it. Nothing is
/// opened for writing to tell.
int checkWritable(const std::wstring& name);

}  // namespace veldir
