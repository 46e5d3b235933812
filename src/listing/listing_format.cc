#include "listing/listing_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "console/run_end.h"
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

/// fitToWidth(intToText(value), Width) without the round trip through Text, once per entry:
/// decimal text holds no colour code, so its visible length is its length, and fitting it pads
/// it with blanks or cuts it to Width.
template <std::size_t Width>
std::array<char, Width> fitted(std::int32_t value) {
  std::array<char, 11> text;  // "-2147483648" is the longest
  static_assert(Width <= text.size());
  text.fill(' ');
  std::to_chars(text.data(), text.data() + text.size(), value);
  std::array<char, Width> column;
  std::copy_n(text.begin(), Width, column.begin());
  return column;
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
  std::array<char, 7> column;
  if (byteSizes && entry.filePoints == 0) {
    column = fitted<7>(std::int32_t{entry.blocks} * 128);
  } else {
    const std::array<char, 3> length = fitted<3>(entry.blocks / 8);
    const std::array<char, 3> points = fitted<3>(entry.filePoints);
    std::copy(length.begin(), length.end(), column.begin());
    column[3] = ' ';
    std::copy(points.begin(), points.end(), column.begin() + 4);
  }
  return ShortString<7>(std::string_view(column.data(), column.size()));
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
