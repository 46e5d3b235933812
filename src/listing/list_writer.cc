#include "listing/list_writer.h"

namespace veldir {

int ListWriter::close() {
  // After a failed write the file has failed too: its close then discards it and says so.
  const int finished = finish();
  const int closed = file_.close();
  return finished != 0 ? finished : closed;
}

}  // namespace veldir
