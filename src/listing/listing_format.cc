#include "listing/listing_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/run_end.h"
#include "common/colour_codes.h"
#include "listing/call_sites.h"
#include "listing/fitted_number.h"

namespace veldir {

namespace {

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

/// Copies all of text's storage to out and returns out moved past the text itself. memcpy, not
/// std::copy: a copy of fixed size the compiler makes in place, where std::copy calls memmove.
template <std::size_t Capacity>
char* putWhole(char* out, const ShortString<Capacity>& text) {
  std::memcpy(out, text.storage().data(), Capacity);
  return out + text.length();
}

}  // namespace

LineText stripColourCodes(std::string_view text) {
  LineText result;
  ColourCodeReader reader(text, kNameCodes);
  for (CodedTextPiece piece; reader.next(piece);) {
    if (piece.kind == CodedTextPiece::Kind::kText) result.append(piece.bytes);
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

namespace {

/// The width of the size column.
constexpr std::size_t kSizeWidth = 7;
/// Writes the 7-character size column at out; returns out moved past it.
char* putSizeColumn(char* out, const FileEntryRecord& entry, bool byteSizes) {
  constexpr std::string_view kOffline = "Offline";
  constexpr std::string_view kResumeLater = "ResLatr";
  constexpr std::string_view kNotValidated = "Unvalid";
  static_assert(kOffline.size() == kSizeWidth && kResumeLater.size() == kSizeWidth &&
                kNotValidated.size() == kSizeWidth);
  if (entry.offline) return std::copy(kOffline.begin(), kOffline.end(), out);
  if (entry.resumeLater) return std::copy(kResumeLater.begin(), kResumeLater.end(), out);
  if (entry.notValidated) return std::copy(kNotValidated.begin(), kNotValidated.end(), out);
  const ShownSize size = shownSize(entry, byteSizes);
  if (size.inBytes) {
    putFittedNumber<kSizeWidth>(out, size.bytes);
  } else {
    putFittedNumber<3>(out, size.kilobytes);
    out[3] = ' ';
    putFittedNumber<3>(out + 4, size.points);
  }
  return out + kSizeWidth;
}

}  // namespace

ShortString<7> sizeColumn(const FileEntryRecord& entry, bool byteSizes) {
  std::array<char, kSizeWidth> column;
  putSizeColumn(column.data(), entry, byteSizes);
  return ShortString<7>(std::string_view(column.data(), kSizeWidth));
}

void writeFileLine(TextWriter& list, const FileEntryRecord& entry, bool byteSizes, bool marked) {
  constexpr std::string_view kMarker = "(v)";
  // Put together in the list's buffer, once per entry: each text is copied at its whole
  // capacity (a copy of fixed size, no library call) and counted at its length, so every copy
  // lands inside the room asked for.
  constexpr std::size_t kRoom = 1 + decltype(entry.fileName)::kCapacity + 1 + kSizeWidth + 1 +
                                decltype(entry.description)::kCapacity + kMarker.size();
  static_assert(kRoom <= LineText::kCapacity);
  char* out = list.reserveLine(kRoom);
  *out++ = ' ';
  out = putWhole(out, entry.fileName);
  *out++ = ' ';
  out = putSizeColumn(out, entry, byteSizes);
  *out++ = ' ';
  out = putWhole(out, entry.description);
  if (marked) out = std::copy(kMarker.begin(), kMarker.end(), out);
  checkFileOperation(list.commitLine(out), sites::kFileLine);
}

}  // namespace veldir
