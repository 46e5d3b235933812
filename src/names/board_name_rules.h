#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

// The rules of the board's DOS-style platform for the names formed from its data, as pure
// functions: the resolver (board_names.h) applies them to the folders it has listed.

/// True for "/" and "\", the platform's two directory separators.
inline bool isBoardSeparator(char c) {
  return c == '/' || c == '\\';
}

/// The components of a name, empty ones (doubled separators) left out.
std::vector<std::string> splitBoardComponents(std::string_view name);

/// An ASCII letter made upper case; every other byte as it is.
char foldAscii(char c);

/// The name with its ASCII letters made upper case: the key a folder's entries are indexed by.
std::string foldedName(std::string_view name);

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

/// The component (in the file system's form) cut to the platform's 8.3 form: 8 characters of
/// name up to the first dot, 3 of extension after it, a character for each byte of the board's
/// data (board_name_text.h), so that both systems cut the same board bytes alike. None when it is
/// not longer than that, and none when the platform has no such form for it: a component with more
/// than one dot, or with a character its names cannot hold (a blank, a control byte, `" * + , / : ;
/// < = > ? [ \ ] |`).
std::optional<std::string> shortFormOf(std::string_view component);

/// The component without the dots and blanks at its end, which the platform drops from a name
/// ("DATA." and "DATA " are DATA): none where it ends in neither, where it is "." or "..", and
/// where nothing would be left.
std::optional<std::string> withoutTrailingDots(std::string_view component);

/// The drive letter of a name that starts with one and a colon ("C:\BBS"), upper case; none for
/// any other name.
std::optional<char> driveLetterOf(std::string_view formed);

}  // namespace veldir
