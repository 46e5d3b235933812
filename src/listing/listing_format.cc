#include "listing/listing_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "base/run_end.h"
#include "listing/call_sites.h"

namespace veldir {

namespace {

constexpr char kColourCode = 3;

constexpr std::string_view kByteColumns = " Filename.Ext  Bytes  Description";
constexpr std::string_view kByteDashes =
    " -------- --- ------- -------------------------------------------------------";
constexpr std::string_view kPointsColumns = " Filename.Ext Len Pts Description";
constexpr std::string_view kPointsDashes =
    " -------- --- --- --- -------------------------------------------------------";

constexpr std::string_view kDashes =
    "----------------------------------------------------------------------------------------"
    "----------------------------------------------------------------------------------------"
    "-------------------------------------------------------------------------------";
static_assert(kDashes.size() == 255);

/// The longest decimal text of a 32-bit number: "-2147483648".
constexpr std::size_t kLongestNumber = 11;

/// Writes kLongestNumber characters at out: value's decimal text, then blanks. For any width up
/// to that, the first width of them are fitToWidth(intToText(value), width), got without the
/// round trip through Text: decimal text holds no colour code, so fitting it pads it with blanks
/// or cuts it.
void putFitted(char* out, std::int32_t value) {
  std::fill_n(out, kLongestNumber, ' ');
  std::to_chars(out, out + kLongestNumber, value);
}

/// Copies all of text's storage to out and returns out moved past the text itself.
template <std::size_t Capacity>
char* putWhole(char* out, const ShortString<Capacity>& text) {
  std::copy(text.storage().begin(), text.storage().end(), out);
  return out + text.length();
}

}  // namespace

LineText stripColourCodes(std::string_view text) {
  LineText result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kColourCode) {
      ++i;  // the colour byte goes with it
      continue;
    }
    result.append(text[i]);
  }
  return result;
}

bool useByteSizes(const StatusRecord& status) {
  return status.sizeColumnFlag && !status.pointsColumnFlag;
}

void writeBaseHeading(TextWriter& list, const FileBaseRecord& base, bool byteSizes) {
  checkFileOperation(list.writeLine(""), sites::kHeadingBlank1);
  checkFileOperation(list.writeLine(""), sites::kHeadingBlank2);
  const LineText name = stripColourCodes(base.name.view());
  LineText nameLine = name;
  if (base.noRatio) nameLine.append(" <No-Ratio>");
  checkFileOperation(list.writeLine(nameLine.view()), sites::kHeadingName);
  checkFileOperation(list.writeLine(kDashes.substr(0, name.length())), sites::kHeadingUnderline);
  checkFileOperation(list.writeLine(byteSizes ? kByteColumns : kPointsColumns),
                     sites::kHeadingColumns);
  checkFileOperation(list.writeLine(byteSizes ? kByteDashes : kPointsDashes),
                     sites::kHeadingDashes);
}

ShortString<7> sizeColumn(const FileEntryRecord& entry, bool byteSizes) {
  if (entry.offline) return "Offline";
  if (entry.resumeLater) return "ResLatr";
  if (entry.notValidated) return "Unvalid";
  // Put together in one array, with room after each number for the longest one.
  std::array<char, 4 + kLongestNumber> column;
  if (byteSizes && entry.filePoints == 0) {
    putFitted(column.data(), std::int32_t{entry.blocks} * 128);  // 7 wide
  } else {
    putFitted(column.data(), entry.blocks / 8);  // 3 wide
    column[3] = ' ';
    putFitted(column.data() + 4, entry.filePoints);  // 3 wide
  }
  return ShortString<7>(std::string_view(column.data(), 7));
}

void writeFileLine(TextWriter& list, const FileEntryRecord& entry, bool byteSizes, bool marked) {
  constexpr std::string_view kMarker = "(v)";
  const ShortString<7> size = sizeColumn(entry, byteSizes);
  // Put together in place, once per entry: each text is copied at its whole capacity (a copy of
  // fixed size, no library call) and counted at its length, so every copy lands inside line.
  std::array<char, 1 + decltype(entry.fileName)::kCapacity + 1 + decltype(size)::kCapacity + 1 +
                       decltype(entry.description)::kCapacity + kMarker.size()>
      line;
  static_assert(line.size() <= LineText::kCapacity);
  char* out = line.data();
  *out++ = ' ';
  out = putWhole(out, entry.fileName);
  *out++ = ' ';
  out = putWhole(out, size);
  *out++ = ' ';
  out = putWhole(out, entry.description);
  if (marked) out = std::copy(kMarker.begin(), kMarker.end(), out);
  checkFileOperation(
      list.writeLine(std::string_view(line.data(), static_cast<std::size_t>(out - line.data()))),
      sites::kFileLine);
}

}  // namespace veldir
