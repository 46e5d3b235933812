/*
 * Gives --help the two lines whose path and manual file suit Windows.
 */
#include "driver/help_examples.h"

namespace veldir {

HelpExamples helpExamples() {
  return {"         prefile (/BBS/HEADER.TXT); /s30, /V and /a! are options.",
          "       folder with the same arguments. The manual: veldir-manual.txt."};
}

}  // namespace veldir
