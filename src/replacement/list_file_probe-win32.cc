#include "replacement/list_file_probe.h"

namespace veldir {

MachineListFileProbe::MachineListFileProbe(MachineFileSystem& files) : files_(files) {}

MachineListFileProbe::~MachineListFileProbe() = default;

std::optional<std::string> MachineListFileProbe::listFileTarget(const std::string& path,
                                                                int& error) {
  // The list file's links are followed by the system when it is opened.
  error = 0;
  return path;
}

bool MachineListFileProbe::listFileNeverPutInPlace(const std::string&) {
  // Nothing here: a read-only list is refused when it is opened, and Windows has no file that
  // a replacement can reach but never put in place.
  return false;
}

std::optional<LinkedFile> MachineListFileProbe::linkedFile(const std::string& path) {
  // The number of names is not asked here: a file's one name is never taken for granted.
  const std::optional<FileIdentity> identity = files_.identify(path);
  if (!identity) return std::nullopt;
  return LinkedFile{*identity, 0};
}

std::optional<FileIdentity> MachineListFileProbe::plainFolder(const std::string&) {
  // Not told here: links, junctions and a volume mounted on a folder all look alike to a
  // listing, so every name is looked at.
  return std::nullopt;
}

}  // namespace veldir
