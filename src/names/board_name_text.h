#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldir {

/// The form of a name from the board's data (code page 437 bytes) that the machine's file system
/// takes: the bytes as they stand on POSIX systems, whose names are bytes
/// (board_name_text-posix.cc); their UTF-8 form on Windows, whose names are characters, so that
/// byte 142 names "Ä" (board_name_text-win32.cc).
std::string systemFormOf(std::string_view formed);
/// systemFormOf without a copy where the form is the bytes as they stand (POSIX): formed itself;
/// elsewhere the form put into buffer (its room kept from call to call) and a view of it.
std::string_view systemFormIn(std::string_view formed, std::string& buffer);

/// A name in the file system's form (as resolved, or listed) turned back into code page 437
/// bytes, to be shown as the board's names are: the bytes as they stand on POSIX systems; on
/// Windows each character as its code page 437 byte, "?" for one that has none.
std::string boardFormOf(std::string_view systemForm);

/// The characters of a name in the file system's form, each of which stands for one byte of the
/// board's data: its bytes on POSIX systems; its UTF-8 characters on Windows.
std::size_t boardCharacterCount(std::string_view systemForm);

/// The bytes that the first count characters of a name in the file system's form take (all of
/// it when it is shorter): a cut there never splits a character.
std::size_t boardCharactersSize(std::string_view systemForm, std::size_t count);

/// True when a folder's name in the file system's form ends with a separator of the system, so
/// that a name joined to it needs none more: "/" on POSIX systems; "/" or "\" on Windows (a
/// drive's root is "C:\").
bool endsWithSystemSeparator(std::string_view systemForm);

}  // namespace veldir
