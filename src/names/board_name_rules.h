#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/folder_index.h"

namespace veldir {

// The rules of the board's DOS-style platform for the names formed from its data, as pure
// functions: the resolver (board_names.h) applies them to the folders whose entries it has read.

/// How one component of a board name was matched.
enum class NameRule {
  kExact,          ///< the entry of that very name
  kLetterCase,     ///< the first entry in byte order equal to it but for ASCII letter case
  kShortForm,      ///< its 8.3 form, found as it stands or by letter case
  kDriveVariable,  ///< a drive letter whose VELDIR_DRIVE_<letter> names the folder for it
  kDriveFolder,  ///< a drive letter with no variable: a plain folder, found as it stands or by case
  kMachineDrive,  ///< a drive letter with no variable on Windows: the machine's own drive
  kTrailingDots,  ///< without the dots and blanks at its end, found as it stands, by case or by 8.3
};

/// True for "/" and "\", the platform's two directory separators.
inline bool isBoardSeparator(char c) {
  return c == '/' || c == '\\';
}

/// Calls each(component) for every component of a name in order, as views into it, empty ones
/// (doubled separators) left out: the one place a board name is cut at its separators.
template <typename Each>
void forEachBoardComponent(std::string_view name, Each&& each) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isBoardSeparator(name[i])) continue;
    if (i > start) each(name.substr(start, i - start));
    start = i + 1;
  }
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
/// ("DATA." and "DATA " are DATA), a view of its start: none where it ends in neither, where it
/// is "." or "..", and where nothing would be left.
std::optional<std::string_view> withoutTrailingDots(std::string_view component);

/// The drive letter of a name that starts with one and a colon ("C:\BBS"), upper case; none for
/// any other name.
std::optional<char> driveLetterOf(std::string_view formed);

/// One form of a component (itself, without its trailing dots, an 8.3 form) found in a folder: the
/// entry of that very name (asItStands), else the first in byte order equal to it but for ASCII
/// letter case.
struct FolderHit {
  std::string_view entry;
  bool asItStands = true;
};

/// What the rule found for one component in one folder: the entry (a view into the folder's
/// index, its extra entry, or the component), the rule that found it, and whether it was found
/// by letter case (its case twins are then the index's caseMatches of it).
struct ComponentMatch {
  std::string_view entry;
  NameRule rule = NameRule::kExact;
  bool byCase = false;
};

/// A folder's indexed entries as the rule looks forms up in it: its index, and, where a caller asks
/// what a name would reach were one more entry made (the list file's guard), that entry, counted as
/// there; a form reaches it as it stands where the system would open it so (sameSystemEntry).
/// The resolver's other kind of folder, one that may be searched but not read, finds names as
/// they stand only (indexed() false: no letter case, no 8.3 form), by asking the system.
class IndexedFolder {
 public:
  explicit IndexedFolder(const FolderIndex& index, std::string_view extra = {})
      : index_(index), extra_(extra) {}
  /// An empty folder but for entry: the rule over it tells whether any form of a component can
  /// reach entry at all, and whether the component is entry as it stands.
  static IndexedFolder holdingOnly(std::string_view entry);

  bool indexed() const { return true; }
  /// Where form is found, in constant time; none where no entry equals it, even but for case.
  std::optional<FolderHit> find(std::string_view form) const;

 private:
  const FolderIndex& index_;
  std::string_view extra_;  // empty for none
};

namespace board_name_rules_detail {

/// The rule for one form of a component whose own hit (folder.find(form)) is `hit`: that hit,
/// else (in an indexed folder) its 8.3 form, found as it stands or by case.
template <typename Folder>
std::optional<ComponentMatch> matchForm(std::string_view form, const Folder& folder,
                                        const std::optional<FolderHit>& hit) {
  if (hit) {
    return ComponentMatch{hit->entry, hit->asItStands ? NameRule::kExact : NameRule::kLetterCase,
                          !hit->asItStands};
  }
  if (!folder.indexed()) return std::nullopt;
  const std::optional<std::string> cut = shortFormOf(form);
  if (!cut) return std::nullopt;
  const std::optional<FolderHit> cutHit = folder.find(*cut);
  if (!cutHit) return std::nullopt;
  return ComponentMatch{cutHit->entry, NameRule::kShortForm, !cutHit->asItStands};
}

}  // namespace board_name_rules_detail

/// The rule of the board's platform for one component of a name in one folder, the one place it
/// is written: the entry of that very name; else, for a component that ends in dots or blanks,
/// the same rule on it without them; else the first entry in byte order equal to it but for
/// ASCII letter case; else its 8.3 form, as it stands or by case. None where nothing matches.
/// Folder is a IndexedFolder, or a folder that answers find() for names as they stand only and
/// whose indexed() is false. Each form costs one find (constant time); no memory is taken but for
/// an 8.3 form, made only where the forms before it missed.
template <typename Folder>
std::optional<ComponentMatch> matchComponent(std::string_view component, const Folder& folder) {
  const std::optional<FolderHit> hit = folder.find(component);
  if (hit && hit->asItStands) return ComponentMatch{hit->entry, NameRule::kExact, false};
  // No entry of that very name: the dots and blanks at its end are dropped, as the board's
  // platform drops them, and the rule goes on with the rest.
  if (const std::optional<std::string_view> trimmed = withoutTrailingDots(component)) {
    std::optional<ComponentMatch> match =
        board_name_rules_detail::matchForm(*trimmed, folder, folder.find(*trimmed));
    if (match) {
      match->rule = NameRule::kTrailingDots;
      return match;
    }
  }
  return board_name_rules_detail::matchForm(component, folder, hit);
}

}  // namespace veldir
