/*
 * Checks on a real folder that a name formed from raw board bytes opens the file whose Windows
 * name has the matching Unicode letters, whatever its ASCII case or separator.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "names/board_names.h"
#include "platform/steady_clock.h"
#include "platform/win32_file.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

TEST(BoardNamesOnWindows, OpenThroughCodePage437) {
  ScratchDirectory scratch;
  MachineFileSystem files{scratch.path()};
  scratch.makeDirectory("DATA");
  const std::wstring folder = *systemName(scratch.path("DATA"));
  const HANDLE made = CreateFileW((folder + L"\\\u00C4RGER\u00B2.DIR").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  // Share mode 0 shuts out other opens while this handle lives, so it must be closed first.
  CloseHandle(made);
  const FixedSteadyClock steadyClock;
  BoardNames names(files, DriveFolders{}, steadyClock);
  // Bytes 142 and 253 of the board's data are "Ä" and "²"; "\\" separates, case is the system's.
  for (const std::string formed : {"DATA\\\x8ERGER\xFD.DIR", "data/\x8Erger\xFD.dir"}) {
    const std::optional<std::string> path = names.resolve(formed);
    ASSERT_TRUE(path) << formed;
    int error = -1;
    EXPECT_NE(files.openRecordFile(*path, error), nullptr) << formed << ": " << error;
  }
  int error = -1;
  // Byte 0x8F is "Å", not "Ä", so nothing opens; resolve must still return a value here, since it
  // is dereferenced.
  EXPECT_EQ(files.openRecordFile(*names.resolve("DATA\\\x8FRGER\xFD.DIR"), error), nullptr);
}

}  // namespace
}  // namespace veldir
