// Reads arbitrary bytes as a prefile, through TextReader over an in-memory file that hands out
// its bytes in chunks (as a pipe does), the way start-up copies a prefile: a line, then the end
// test, until the end. The lines must be those of a plain reading of the board's text rules.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_reader.h"
#include "fuzz_check.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

using fuzzing::require;

/// The lines of text by the rules, read all at once: a line ends at a carriage return (with
/// the line feed right after it), keeps its first 255 characters; a Ctrl-Z or the end of the
/// bytes ends the file. At least one line, as the copy reads one before its first end test.
std::vector<std::string> plainLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  bool atEnd = false;
  while (!atEnd) {
    std::string line;
    while (at < text.size() && text[at] != '\x1A') {
      const char c = text[at++];
      if (c == '\r') {
        if (at < text.size() && text[at] == '\n') ++at;
        break;
      }
      if (line.size() < 255) line += c;
    }
    lines.push_back(line);
    atEnd = at == text.size() || text[at] == '\x1A';
  }
  return lines;
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  if (size == 0) return 0;
  auto state = std::make_shared<MemoryFileState>();
  // The first byte sets how many bytes each read hands out (0: all it is asked for).
  state->chunk = data[0] == 0 ? SIZE_MAX : data[0];
  state->bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  TextReader reader(std::make_unique<MemoryFile>(state));

  std::vector<std::string> lines;
  bool atEnd = false;
  do {
    LineText line;
    require(reader.readLine(line) == 0, "a read from memory never fails");
    lines.emplace_back(line.view());
    require(reader.endOfFile(atEnd) == 0, "an end test never fails");
    require(lines.size() <= state->bytes.size() + 1, "every line but the last takes a byte");
  } while (!atEnd);
  require(lines == plainLines(state->bytes), "the lines of the board's text rules");
  bool stillAtEnd = false;
  require(reader.endOfFile(stillAtEnd) == 0 && stillAtEnd, "the end stays the end");
  require(reader.close() == 0 && state->closed, "the file is closed");
  return 0;
}
