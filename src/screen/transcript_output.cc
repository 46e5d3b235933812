#include "screen/transcript_output.h"

#include "base/cp437.h"

namespace veldir {

namespace {

/// Byte 0 draws a blank just as byte 32 does; every other byte (255 too) is a visible glyph.
bool isBlank(const Cell& cell) {
  return cell.byte == 32 || cell.byte == 0;
}

/// The number of cells up to and including the last non-blank one.
std::size_t usedLength(const ScreenRow& row) {
  std::size_t length = row.size();
  while (length > 0 && isBlank(row[length - 1]))
    --length;
  return length;
}

}  // namespace

void TranscriptOutput::appendRow(const ScreenRow& row) {
  const std::size_t length = usedLength(row);
  for (std::size_t i = 0; i < length; ++i)
    buffer_.append(cp437Glyph(row[i].byte));
  buffer_.push_back('\n');
}

int TranscriptOutput::scrolledOff(const ScreenRow& row) {
  buffer_.clear();
  appendRow(row);
  return sink_.write(buffer_);
}

int TranscriptOutput::finish(const Screen& screen) {
  int last = kScreenRows;
  while (last > 0 && usedLength(screen.row(last)) == 0)
    --last;
  if (last == 0) return 0;
  buffer_.clear();
  for (int r = 1; r <= last; ++r)
    appendRow(screen.row(r));
  return sink_.write(buffer_);
}

}  // namespace veldir
