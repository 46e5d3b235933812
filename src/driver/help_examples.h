#pragma once

#include <string_view>

namespace veldir {

/// The lines of --help that name this system's own paths and pages: the note that a full path
/// is a prefile, with a full path of this system as its example, and where the manual is.
/// One half for POSIX systems, one for Windows.
struct HelpExamples {
  std::string_view fullPathPrefile;
  std::string_view manual;
};

HelpExamples helpExamples();

}  // namespace veldir
