#pragma once

// The name of a temporary list file, formed and read in this one place for both systems: the
// file beside the list that is renamed over it at the close, and on Windows the copy of a list
// written in the system's temporary folder. A run that is killed leaves the first behind; the
// next run takes a name of that form, and of no other, for a leftover to remove.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldir {

/// The leaf of the temporary file beside a list: ".veldir-<process>-<unique>.tmp", the process
/// in decimal, unique in small hexadecimal letters.
std::string temporaryListLeaf(std::uint64_t process, std::uint64_t unique);

/// The leaf of the copy of a list written elsewhere first (Windows): ".veldir-<process>-<unique>
/// .copy.tmp" without the blank. The system deletes it when it is closed, so it is never taken
/// for a leftover: temporaryListProcess refuses it.
std::string temporaryCopyLeaf(std::uint64_t process, std::uint64_t unique);

/// The process in a leaf of temporaryListLeaf's form: 1 to 10 decimal digits, a dash, one or
/// more hexadecimal digits in small letters. None for any other name, for a process of 0 (on
/// POSIX systems it would stand for a group), and for one over highest (the system's greatest
/// process id).
std::optional<std::uint64_t> temporaryListProcess(std::string_view leaf, std::uint64_t highest);

}  // namespace veldir
