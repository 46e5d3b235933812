#pragma once

#include <memory>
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
/// page's title, the document's listFile).
std::unique_ptr<ListWriter> makeListWriter(ListForm form, std::unique_ptr<File> file,
                                           std::string_view listFileName);

}  // namespace veldir
