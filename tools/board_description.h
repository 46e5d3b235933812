#pragma once

// The board description: a board written as readable text, one statement a line.
//
//   # A comment runs from "#" (outside a string) to the end of the line.
//   status path="data/" size=1 points=0
//   verbose "first line" "second" "" "fourth"
//   base "\x031General" file="GENERAL" access="S20" noratio
//     entry "FOO.ZIP" "A nice file" blocks=100 points=0 verbose=0 offline
//     entry "BAR.ZIP" "Another file" blocks=8 unvalid
//     extended "first extra line" "second extra line"
//   base "\x032Games" file="GAMES" access="FA" count=5 nodir
//   truncate "data/GENERAL.dir" 300
//   append "data/GENERAL.dir" "\x00\x01"
//   append "status.dat" 5666
//   patch "data/uploads.dat" 41 "\xC8"
//   remove "data/verbose.dat"
//   rename "data/GENERAL.dir" "data/general.DIR"
//
// Strings are in double quotes, with the escapes \xNN (two hexadecimal digits), \\ and \";
// every other byte, code page 437 or not, is taken as it stands (the texts are bytes, not
// UTF-8). An option's value is a string or a bare word without blanks (access=S20). Numbers
// are decimal, with an optional "-", or hexadecimal after "0x". Indenting means nothing.
//
// status [path=TEXT] [size=N] [points=N] [pathlen=N]
//     At most once. path: dataPath (default empty); size, points: sizeColumnFlag and
//     pointsColumnFlag, bytes 0 to 255 (default 0).
// verbose [TEXT [TEXT [TEXT [TEXT]]]] [len1=N] .. [len4=N]
//     A record of verbose.dat; records are numbered from 0 in the order of the verbose and
//     extended statements. Lines not given are empty.
// base NAME file=TEXT [access=TEXT] [noratio] [flags=N] [count=N] [nodir]
//      [namelen=N] [filelen=N] [accesslen=N]
//     A file base (a record of uploads.dat) and its directory file. file: the directory
//     file's name without ".dir". flags: the whole flag byte (noratio sets bit 0 on top).
//     count: the header's entry count, -32768 to 65535 (default: the entries given). nodir:
//     the directory file is missing.
// entry FILENAME [DESCRIPTION] [blocks=N] [points=N] [verbose=N] [offline] [unvalid]
//       [reslatr] [flags=N] [namelen=N] [desclen=N]
//     A file of the last base. blocks, points: -32768 to 65535, stored in 16 bits (default 0).
//     verbose: the record number in verbose.dat (default -1, none). flags: the whole flag
//     byte (the words set their bits on top).
// extended TEXT [TEXT [TEXT [TEXT]]] [len1=N] .. [len4=N]
//     An extended description for the last entry: adds a record to verbose.dat and sets the
//     entry's verbose index to it.
// truncate FILE N         the file gets N bytes: cut, or grown with zero bytes
// append FILE TEXT|N      TEXT's bytes, or N zero bytes, added at the end
// patch FILE OFFSET TEXT  TEXT's bytes written at OFFSET (the file grows if it must)
// remove FILE             the file is missing from the board
// rename FILE NEWPATH     the file is written under another path
//     Damage, applied in order after every file has been made. FILE is the path relative to
//     the board folder, "/" or "\" between folders: "status.dat", dataPath + "uploads.dat",
//     dataPath + "verbose.dat", dataPath + a base's file + ".dir" (or a renamed file's new
//     path). A damaged file holds at most 64 MiB.
//
// The ...len options store a raw length byte (0 to 255) in place of the text's length: a
// damaged record. Without one, a text longer than its field is an error: name 40, file 121,
// access 72, an entry's file name 12 and description 60, an extended line 50, path 255.

#include <stdexcept>
#include <string>
#include <string_view>

#include "board_values.h"

namespace veldir {

/// A description that cannot be read: what() is "line N: what is wrong".
class BoardDescriptionError : public std::runtime_error {
 public:
  BoardDescriptionError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

/// Reads a board description (above). Throws BoardDescriptionError at the first fault,
/// including a damage statement that names no file of the board.
BoardSpec parseBoardDescription(std::string_view text);

}  // namespace veldir
