/*
 * Supplies the string steps and the folder lookup that matchComponent combines to match one
 * component to a folder entry. Folding touches ASCII letters only, so any other byte has to match
 * exactly. The two trimming steps give none rather than an unchanged form, which spares the caller
 * a second lookup of the same name.
 */
#include "names/board_name_rules.h"

#include <algorithm>
#include <cstddef>

#include "names/board_name_text.h"
#include "platform/system_names.h"

namespace veldir {

namespace {

/// True for a byte a DOS name can hold.
bool dosNameCanHold(char c) {
  constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| ";
  // Unsigned, since bytes from 0x80 up would be negative in a signed char and fail the 0x20 test.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7F && kForbidden.find(c) == std::string_view::npos;
}

}  // namespace

std::vector<std::string> splitBoardComponents(std::string_view name) {
  std::vector<std::string> components;
  forEachBoardComponent(name,
                        [&](std::string_view component) { components.emplace_back(component); });
  return components;
}

char foldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string foldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    c = foldAscii(c);
  return folded;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::string> shortFormOf(std::string_view component) {
  if (std::count(component.begin(), component.end(), '.') > 1) return std::nullopt;
  if (!std::all_of(component.begin(), component.end(), dosNameCanHold)) return std::nullopt;
  const std::size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  // Without a dot, npos + 1 would wrap to 0 and make the whole component its own extension.
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  // Counted and cut in characters, one for each byte of the board's data, whatever the bytes
  // the file system's form takes for them.
  if (boardCharacterCount(name) <= 8 && boardCharacterCount(extension) <= 3) return std::nullopt;
  std::string cut(name.substr(0, boardCharactersSize(name, 8)));
  if (!extension.empty()) {
    cut += '.';
    cut += extension.substr(0, boardCharactersSize(extension, 3));
  }
  return cut;
}

std::optional<std::string_view> withoutTrailingDots(std::string_view component) {
  if (component == "." || component == "..") return std::nullopt;
  std::size_t end = component.size();
  while (end > 0 && (component[end - 1] == '.' || component[end - 1] == ' '))
    --end;
  // "DATA. " shrinks from 6 to 4 and gives "DATA"; "..." shrinks to 0 and gives none.
  if (end == component.size() || end == 0) return std::nullopt;
  return component.substr(0, end);
}

std::optional<char> driveLetterOf(std::string_view formed) {
  if (formed.size() < 2 || formed[1] != ':') return std::nullopt;
  const char letter = foldAscii(formed[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

IndexedFolder IndexedFolder::holdingOnly(std::string_view entry) {
  // Static because the returned folder keeps a reference to its index, which must outlive this
  // call.
  static const FolderIndex kNoEntries;
  return IndexedFolder(kNoEntries, entry);
}

std::optional<FolderHit> IndexedFolder::find(std::string_view form) const {
  if (!extra_.empty() && sameSystemEntry(form, extra_)) return FolderHit{extra_, true};
  const std::optional<std::string_view> entry = index_.find(form);
  // The index may answer with a case twin, so only an identical spelling counts as it stands.
  if (entry && *entry == form) return FolderHit{*entry, true};
  // By case: the first in byte order, the extra entry counted among them.
  std::optional<std::string_view> first = entry;
  // For "notes.TXT" with "NOTES.TXT" indexed and "notes.txt" extra, 'N' (0x4E) sorts before 'n'
  // (0x6E), so the indexed entry stays first.
  if (!extra_.empty() && equalIgnoringAsciiCase(extra_, form) && (!first || extra_ < *first))
    first = extra_;
  if (!first) return std::nullopt;
  return FolderHit{*first, false};
}

}  // namespace veldir
