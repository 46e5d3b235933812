#include <string>
#include <vector>

#include "console/byte_sink.h"
#include "console/clock.h"
#include "console/file_system.h"
#include "explain/explain_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  veldir::FdSink output(1);
  veldir::FdSink errors(2);
  veldir::SystemClock clock;
  veldir::PosixFileSystem files;
  return veldir::runExplain(arguments, files, clock, output, errors);
}
