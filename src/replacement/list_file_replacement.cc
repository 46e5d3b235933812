#include "replacement/list_file_replacement.h"

namespace veldir {

void replaceListFilesIn(MachineFileSystem& files) {
  files.openListFilesWith(&openListFileForWriting);
}

}  // namespace veldir
