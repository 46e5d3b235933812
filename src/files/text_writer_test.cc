#include "files/text_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "base/run_end.h"
#include "platform/file_result.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

class TextWriterTest : public ::testing::Test {
 protected:
  // Shared with the MemoryFile that the writer owns, so it can still be read after close or the
  // destructor has destroyed that file.
  std::shared_ptr<MemoryFileState> state = std::make_shared<MemoryFileState>();
};

TEST_F(TextWriterTest, EndsEveryLineWithCarriageReturnAndLineFeedInOneWrite) {
  TextWriter writer(std::make_unique<MemoryFile>(state));
  EXPECT_EQ(writer.writeLine("first"), 0);
  EXPECT_EQ(writer.writeLine(""), 0);
  // The length 3 keeps the zero byte, which a string made from the literal alone would stop at.
  EXPECT_EQ(writer.writeLine(std::string("\x1A\n\0", 3)), 0);
  EXPECT_EQ(state->writes, 0);
  EXPECT_EQ(writer.close(), 0);
  EXPECT_EQ(state->bytes, std::string("first\r\n\r\n\x1A\n\0\r\n", 14));
  EXPECT_EQ(state->writes, 1);
  EXPECT_TRUE(state->closed);
  // The first close let go of the file, so the second finds nothing to do and returns 0.
  EXPECT_EQ(writer.close(), 0);
}

TEST_F(TextWriterTest, WritesEachByteOfALineAsItsGlyphInUtf8WhenAsked) {
  std::string everyByte;
  std::string glyphs;
  for (int b = 0; b < 256; ++b) {
    everyByte += static_cast<char>(b);
    glyphs += cp437Glyph(static_cast<std::uint8_t>(b));
  }
  {
    TextWriter writer(std::make_unique<MemoryFile>(state), LineBytes::kUtf8Glyphs);
    EXPECT_EQ(writer.writeLine("A\r\n\x1A\xC4"), 0);
    EXPECT_EQ(writer.writeLine(""), 0);
    // The longest line a list holds, 255 bytes of three-byte glyphs, and every byte.
    EXPECT_EQ(writer.writeLine(std::string(255, '\xC4')), 0);
    EXPECT_EQ(writer.writeLine(everyByte), 0);
    // A form's own text goes out as it is given, line ends and all.
    EXPECT_EQ(writer.write("<p>\xC4</p>\n"), 0);
    EXPECT_EQ(writer.close(), 0);
  }
  std::string longest;
  for (int i = 0; i < 255; ++i)
    longest += "\u2500";
  // Inside a line, carriage return and line feed become glyphs like other bytes; only the pair the
  // writer adds stays raw.
  EXPECT_EQ(state->bytes,
            "A\u266A\u25D9\u2192\u2500\r\n\r\n" + longest + "\r\n" + glyphs + "\r\n<p>\xC4</p>\n");
  EXPECT_EQ(state->writes, 1);
}

TEST_F(TextWriterTest, ALinePutTogetherInPlaceGoesOutAsWriteLineWouldWriteIt) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b)
    everyByte += static_cast<char>(b);
  // The lengths take commitGlyphLine through both of its copies: everyByte, at 256 bytes, just
  // fits the array on the stack, while the last line, 300 + 256 = 556 bytes, goes through the heap
  // string.
  const std::string lines[] = {"", "A\r\n\x1A\xC4", std::string(255, '\xC4'), everyByte,
                               std::string(300, 'y') + everyByte};
  for (const LineBytes form : {LineBytes::kAsGiven, LineBytes::kUtf8Glyphs}) {
    auto written = std::make_shared<MemoryFileState>();
    auto inPlace = std::make_shared<MemoryFileState>();
    {
      TextWriter byWriteLine(std::make_unique<MemoryFile>(written), form);
      TextWriter byRoom(std::make_unique<MemoryFile>(inPlace), form);
      for (const std::string& line : lines) {
        ASSERT_EQ(byWriteLine.writeLine(line), 0);
        // Room asked for beyond the line, as a line put together from whole capacities asks.
        char* out = byRoom.reserveLine(line.size() + 20);
        // The filler reaches past the line's end, so a commit that counted the room asked for, not
        // the end pointer, would leave '#' in the bytes.
        std::fill_n(out, line.size() + 20, '#');
        out = std::copy(line.begin(), line.end(), out);
        ASSERT_EQ(byRoom.commitLine(out), 0);
      }
      ASSERT_EQ(byWriteLine.close(), 0);
      ASSERT_EQ(byRoom.close(), 0);
    }
    EXPECT_EQ(inPlace->bytes, written->bytes);
    EXPECT_EQ(inPlace->writes, 1);
  }
}

TEST_F(TextWriterTest, ALinePutTogetherInPlaceAfterAFailureIsNotWritten) {
  TextWriter writer(std::make_unique<MemoryFile>(state));
  state->writeError = kShortWrite;
  ASSERT_EQ(writer.writeLine("lost"), 0);
  EXPECT_EQ(writer.flush(), kShortWrite);
  state->writeError = 0;
  // reserveLine does not look at the failure and still gives room, so a caller may fill it
  // unchecked; commitLine is what refuses the bytes.
  char* out = writer.reserveLine(5);
  out = std::copy_n("after", 5, out);
  EXPECT_EQ(writer.commitLine(out), kShortWrite);
  EXPECT_EQ(writer.flush(), kShortWrite);
  EXPECT_EQ(state->bytes, "");
}

TEST_F(TextWriterTest, RawWritesKeepTheOrderAndGoOutWithAFullBuffer) {
  std::string expected;
  {
    TextWriter writer(std::make_unique<MemoryFile>(state));
    // One and a half buffers: the first 262,144 bytes or slightly more go out inside the loop, and
    // the rest, about 131,000, waits for close.
    while (expected.size() < 3 * TextWriter::kBufferBytes / 2) {
      const std::string piece = "<tr>" + std::to_string(expected.size()) + "</tr>\n";
      ASSERT_EQ(writer.write(piece), 0);
      ASSERT_EQ(writer.writeLine("x"), 0);
      expected += piece + "x\r\n";
    }
    EXPECT_EQ(state->writes, 1);
    EXPECT_EQ(writer.close(), 0);
  }
  EXPECT_EQ(state->bytes, expected);
  EXPECT_EQ(state->writes, 2);
}

TEST_F(TextWriterTest, LineLongerThanTheBufferGoesOutWhole) {
  const std::string longer(TextWriter::kBufferBytes + 1000, 'y');  // past the buffer and slack
  {
    TextWriter writer(std::make_unique<MemoryFile>(state));
    EXPECT_EQ(writer.writeLine(std::string_view()), 0);
    EXPECT_EQ(writer.writeLine(longer), 0);
    EXPECT_EQ(writer.writeLine("z"), 0);
  }
  EXPECT_EQ(state->bytes, "\r\n" + longer + "\r\nz\r\n");
  EXPECT_EQ(state->writes, 2);  // the long line filled the buffer: written out with it at once
}

TEST_F(TextWriterTest, WritesOutAFullBufferAndKeepsTheOrder) {
  std::string expected;
  {
    TextWriter writer(std::make_unique<MemoryFile>(state));
    // Lines of 64 bytes and more, line ends included, to two and a half buffers.
    while (expected.size() < 5 * TextWriter::kBufferBytes / 2) {
      const std::string line = std::to_string(expected.size()) + std::string(60, '.');
      ASSERT_EQ(writer.writeLine(line), 0);
      expected += line + "\r\n";
    }
    EXPECT_EQ(state->writes, 2);  // the third buffer is not full yet
    // Empties the buffer, so the destructor finds nothing left to write and the count stays at 3.
    EXPECT_EQ(writer.flush(), 0);
  }  // the destructor closes
  EXPECT_EQ(state->bytes, expected);
  EXPECT_EQ(state->writes, 3);
  EXPECT_TRUE(state->closed);
}

TEST_F(TextWriterTest, WritesAsManyBytesAtATimeAsTheFileAsksFor) {
  struct Case {
    std::size_t asked;    // what the file asks for; 0 leaves it to the writer
    std::size_t written;  // what each write but the last then holds at least
  };
  const Case cases[] = {
      {0, TextWriter::kBufferBytes}, {1000, 1000}, {4096, 4096}, {100000, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto file = std::make_shared<MemoryFileState>();
    file->writeChunk = c.asked;
    std::string expected;
    {
      TextWriter writer(std::make_unique<MemoryFile>(file));
      // Lines of 100 bytes, line ends included, to three and a half writes.
      while (expected.size() < 7 * c.written / 2) {
        const std::string line = std::to_string(expected.size()) + std::string(90, '.');
        ASSERT_EQ(writer.writeLine(line.substr(0, 98)), 0);
        expected += line.substr(0, 98) + "\r\n";
      }
      ASSERT_EQ(writer.close(), 0);
    }
    EXPECT_EQ(file->bytes, expected);
    ASSERT_EQ(file->writeSizes.size(), 4u);
    for (std::size_t i = 0; i + 1 < file->writeSizes.size(); ++i) {
      // Written out at the line that filled it: at least the chunk, less than a line past it.
      EXPECT_GE(file->writeSizes[i], c.written);
      EXPECT_LT(file->writeSizes[i], c.written + 100);
    }
  }
}

TEST_F(TextWriterTest, DestructorWritesOutWhatIsBuffered) {
  { TextWriter(std::make_unique<MemoryFile>(state)).writeLine("kept"); }
  EXPECT_EQ(state->bytes, "kept\r\n");
  EXPECT_TRUE(state->closed);
}

TEST_F(TextWriterTest, NothingIsWrittenAfterAFailure) {
  {
    TextWriter writer(std::make_unique<MemoryFile>(state));
    state->writeError = kShortWrite;
    EXPECT_EQ(writer.writeLine("lost"), 0);  // only buffered so far
    EXPECT_FALSE(writer.failed());
    EXPECT_EQ(writer.flush(), kShortWrite);
    EXPECT_TRUE(writer.failed());
    state->writeError = 0;
    EXPECT_EQ(writer.writeLine("after"), kShortWrite);
    EXPECT_EQ(writer.flush(), kShortWrite);
  }
  // The one write is the failed attempt; neither the later calls nor the destructor made another.
  EXPECT_EQ(state->writes, 1);
  EXPECT_EQ(state->bytes, "");
  EXPECT_TRUE(state->closed);
}

TEST_F(TextWriterTest, LineThatFillsTheBufferReportsTheFailure) {
  TextWriter writer(std::make_unique<MemoryFile>(state));
  state->writeError = ENOSPC;
  int result = 0;
  int lines = 0;
  while (result == 0 && lines < 100000) {
    result = writer.writeLine(std::string(100, 'x'));
    ++lines;
  }
  EXPECT_EQ(result, ENOSPC);
  EXPECT_EQ(lines, static_cast<int>(TextWriter::kBufferBytes / 102 + 1));
  EXPECT_EQ(writer.close(), ENOSPC);
}

/// A file whose first write ends the run, as the user's interrupt does in the middle of a
/// write; it counts the writes that reach it.
class InterruptedFile : public File {
 public:
  explicit InterruptedFile(int& writes) : writes_(writes) {}
  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return 0; }
  std::int64_t read(void*, std::size_t) override { return 0; }
  int write(const void*, std::size_t) override {
    if (++writes_ == 1) throw Interrupted{};
    return kFileOk;
  }
  std::int64_t size() override { return 0; }
  int close() override { return kFileOk; }

 private:
  int& writes_;
};

TEST(TextWriterInterrupt, ABufferCutShortIsNeverWrittenAgain) {
  int writes = 0;
  {
    TextWriter writer(std::make_unique<InterruptedFile>(writes));
    ASSERT_EQ(writer.writeLine("pending"), 0);
    // flush sets used_ to 0 and failure_ to EINTR before it calls the file, so the exception
    // leaves the writer failed and its destructor skips the flush.
    EXPECT_THROW(writer.flush(), Interrupted);
    EXPECT_TRUE(writer.failed());
  }  // the destructor, as the run unwinds
  EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace veldir
