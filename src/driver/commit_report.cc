/*
 * Turns the outcome of a list file's commit and the exit code into at most two lines, the late
 * signal's first; without a list in place there are none, whatever the exit code.
 */
#include "driver/commit_report.h"

namespace veldir {

std::vector<std::string> commitLines(const ListFileCommit& commit, int exitCode,
                                     const std::string& listFileName) {
  std::vector<std::string> lines;
  if (!commit.inPlace) return lines;
  if (!commit.lateSignal.empty()) {
    lines.push_back("veldir: " + commit.lateSignal +
                    " came after the new list was in place; the run finished as usual");
  }
  if (exitCode != 0) {
    lines.push_back("veldir: the new list is in place in \"" + listFileName +
                    "\"; what failed came after it");
  }
  return lines;
}

}  // namespace veldir
