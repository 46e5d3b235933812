/*
 * Compares two name-to-bytes maps in two passes, whose order comes from the maps' sorted keys.
 */
#include "support/changed_files.h"

namespace veldir::testing {

std::vector<std::string> changedFiles(const std::map<std::string, std::string>& written,
                                      const std::map<std::string, std::string>& now,
                                      const std::string& except) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : written) {
    const auto found = now.find(name);
    // A missing file is tested first, as the end iterator has no bytes to compare.
    if (name != except && (found == now.end() || found->second != bytes)) changed.push_back(name);
  }
  for (const auto& [name, bytes] : now) {
    // Names in both maps were settled above, so none is listed twice.
    if (name != except && written.count(name) == 0) changed.push_back(name);
  }
  return changed;
}

}  // namespace veldir::testing
