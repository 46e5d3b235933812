/*
 * Checks TextReader against files held in memory, where a test can choose how many bytes a read
 * returns, make reads fail and count them. Most tests go through readLines, which alternates
 * readLine and endOfFile as a copying caller would, and then compare the lines or the number of
 * reads. The last test uses an endless file instead, to show that an interrupt gets out of a line
 * with no end.
 */
#include "files/text_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "platform/interrupt.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

// The state is shared so that a test can still look at the read count and the closed flag after
// the reader has taken the file.
std::shared_ptr<MemoryFileState> fileOf(std::string bytes, std::size_t chunk = SIZE_MAX) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = std::move(bytes);
  state->chunk = chunk;
  return state;
}

/// Copies the lines as a prefile is copied: read a line, then test for the end.
std::vector<std::string> readLines(TextReader& reader) {
  std::vector<std::string> lines;
  bool atEnd = false;
  // The cap makes a reader that never reports the end fail the comparison instead of looping for
  // ever; the longest file here has 1000 lines.
  while (!atEnd && lines.size() < 10000) {
    LineText line;
    EXPECT_EQ(reader.readLine(line), 0);
    lines.push_back(line.str());
    EXPECT_EQ(reader.endOfFile(atEnd), 0);
  }
  return lines;
}

TEST(TextReaderTest, SplitsLinesByTheBoardsRules) {
  const std::string x255(255, 'x');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An empty file gives one empty line because the line is read before the end is tested. In
  // "one\r\r\ntwo" the second CR is no LF, so it stays and ends an empty line of its own. The
  // literal after \x1A is split where the next letter would count as a hex digit.
  const Case cases[] = {
      {"", {""}},
      {"last line without end", {"last line without end"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\r\r\ntwo", {"one", "", "two"}},
      {"\n\r\n", {"\n"}},
      {"a\nb\r\nc", {"a\nb", "c"}},
      {"before\x1A"
       "after\r\n",
       {"before"}},
      {"one\r\n\x1A\r\ntwo", {"one"}},
      {"\x1A", {""}},
      {x255 + "\r\nnext", {x255, "next"}},
      {x255 + "yyyy\rnext\r\n", {x255, "next"}},
      {x255 + "yy\x1Anext", {x255}},
      {std::string(300, '\n'), {std::string(255, '\n')}},
  };
  // Small chunks part a CR from its LF, so the reader has to fill again between the two.
  for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    for (const Case& c : cases) {
      TextReader reader(std::make_unique<MemoryFile>(fileOf(c.bytes, chunk)));
      EXPECT_EQ(readLines(reader), c.lines) << "bytes \"" << c.bytes << "\", chunk " << chunk;
    }
  }
}

TEST(TextReaderTest, ReadsNothingAfterCtrlZ) {
  auto state = fileOf(
      "a\r\n\x1A"
      "b\r\n",
      1);
  TextReader reader(std::make_unique<MemoryFile>(state));
  EXPECT_EQ(readLines(reader), std::vector<std::string>{"a"});
  LineText line = "stale";
  EXPECT_EQ(reader.readLine(line), 0);
  EXPECT_EQ(line.str(), "");
  bool atEnd = false;
  EXPECT_EQ(reader.endOfFile(atEnd), 0);
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(state->reads, 4);  // "a", CR, LF, Ctrl-Z, one byte per read
}

TEST(TextReaderTest, ReadsOneBufferPerCall) {
  std::vector<std::string> expected;
  std::string bytes;
  for (int k = 0; k < 1000; ++k) {
    expected.push_back(std::string(99, static_cast<char>('a' + k % 26)));
    bytes += expected.back() + "\r\n";
  }
  auto state = fileOf(bytes);
  TextReader reader(std::make_unique<MemoryFile>(state));
  EXPECT_EQ(readLines(reader), expected);
  EXPECT_EQ(state->reads, 3);  // 101000 bytes in buffers of 64 KiB, then the end
}

TEST(TextReaderTest, FailedReadGivesItsCode) {
  auto state = fileOf("text");
  state->readError = EIO;
  TextReader reader(std::make_unique<MemoryFile>(state));
  LineText line;
  EXPECT_EQ(reader.readLine(line), EIO);
  bool atEnd = false;
  // A failed read does not mark the end, so endOfFile reads again and meets the same error.
  EXPECT_EQ(reader.endOfFile(atEnd), EIO);
  EXPECT_EQ(reader.close(), 0);
  EXPECT_TRUE(state->closed);
  EXPECT_EQ(reader.close(), 0);
}

/// A file like /dev/zero: every read fills the buffer, with no carriage return. The user's
/// interrupt comes during the third read; the file ends after a hundred, so that a reader that
/// misses the interrupt fails the test rather than reading for ever.
class EndlessFile : public File {
 public:
  explicit EndlessFile(ManualInterrupt& interrupt) : interrupt_(interrupt) {}
  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -EINVAL; }
  std::int64_t read(void* buffer, std::size_t size) override {
    // The request comes while read 3 is under way, so the check before a fourth read throws and
    // the count stays at 3.
    if (++reads == 3) interrupt_.request();
    if (reads > 100) return 0;
    std::memset(buffer, 0, size);
    return static_cast<std::int64_t>(size);
  }
  int write(const void*, std::size_t) override { return EBADF; }
  std::int64_t size() override { return 0; }
  int close() override { return 0; }

  int reads = 0;

 private:
  ManualInterrupt& interrupt_;
};

TEST(TextReaderTest, InterruptEndsALineThatNeverEnds) {
  ManualInterrupt interrupt;
  auto file = std::make_unique<EndlessFile>(interrupt);
  EndlessFile& endless = *file;
  TextReader reader(std::move(file), &interrupt);
  LineText line;
  EXPECT_THROW(reader.readLine(line), Interrupted);
  EXPECT_EQ(endless.reads, 3);
}

}  // namespace
}  // namespace veldir
