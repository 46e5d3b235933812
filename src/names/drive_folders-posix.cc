/*
 * Takes the drive folders from the process environment through getenv.
 */
#include <cstdlib>

#include "names/drive_folders.h"

namespace veldir {

DriveFolders processDriveFolders() {
  return DriveFolders::fromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace veldir
