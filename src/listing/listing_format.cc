#include "listing/listing_format.h"

#include <cstdint>

#include "common/text.h"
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
  if (byteSizes && entry.filePoints == 0) {
    const std::int32_t bytes = std::int32_t{entry.blocks} * 128;
    return ShortString<7>(fitToWidth(intToText(bytes), 7));
  }
  ShortString<7> column(fitToWidth(intToText(entry.blocks / 8), 3));
  column.append(' ');
  column.append(fitToWidth(intToText(entry.filePoints), 3).view());
  return column;
}

LineText fileLineText(const FileEntryRecord& entry, bool byteSizes) {
  LineText line(" ");
  line.append(entry.fileName.view());
  line.append(' ');
  line.append(sizeColumn(entry, byteSizes).view());
  line.append(' ');
  line.append(entry.description.view());
  return line;
}

}  // namespace veldir
