#pragma once

// The column headings of the list file (with their line ends), written out here once for every
// test that compares whole lists.

#include <string>

namespace veldir::testing {

/// The column heading of a base when the size column is on: sizes in bytes.
inline const std::string kByteColumns =
    " Filename.Ext  Bytes  Description\r\n"
    " -------- --- ------- -------------------------------------------------------\r\n";

/// The column heading when the points column is on: length in blocks and points.
inline const std::string kPointsColumns =
    " Filename.Ext Len Pts Description\r\n"
    " -------- --- --- --- -------------------------------------------------------\r\n";

}  // namespace veldir::testing
