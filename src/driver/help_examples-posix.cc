/*
 * Gives --help the two lines whose path and manual page are POSIX ones.
 */
#include "driver/help_examples.h"

namespace veldir {

HelpExamples helpExamples() {
  return {"         prefile (/srv/bbs/header.txt); /s30, /V and /a! are options.",
          "       folder with the same arguments. The manual: man veldir."};
}

}  // namespace veldir
