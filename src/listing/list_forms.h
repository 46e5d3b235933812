#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/list_writer.h"
#include "platform/file_system.h"

namespace veldir {

/// The forms the list file can take, chosen on the command line.
enum class ListForm {
  kText,  ///< the board's own text: code page 437, lines ended by CR LF
  kUtf8,  ///< the same lines, each byte as its glyph in UTF-8 (--utf8)
  kHtml,  ///< a web page (--html)
  kJson,  ///< a JSON document (--json)
};

/// The writer of the form over the created list file; listFileName is the name as typed (the
/// document's listFile, and the page's title where none is given); title, where given, the
/// page's title and the document's (UTF-8 without control characters: givenText). The text
/// forms show neither. dates: whether every entry will come with its dates (a run that keeps a
/// history): the document then names the version that has them, and the page's legend says
/// what its "new" mark means. The text forms show no dates.
std::unique_ptr<ListWriter> makeListWriter(ListForm form, std::unique_ptr<File> file,
                                           std::string_view listFileName,
                                           const std::optional<std::string>& title = std::nullopt,
                                           ListDates dates = ListDates::kNone);

}  // namespace veldir
