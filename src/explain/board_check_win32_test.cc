#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "console/board_names.h"
#include "console/open_failure.h"
#include "console/win32_file.h"
#include "console/windows_file_system.h"
#include "explain/board_check.h"
#include "explain/text_report.h"
#include "listing/directory_file.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// A directory file another program holds open sharing nothing: veldir's open fails with a
/// sharing violation, the check says the file is in use (not that it may not be had), and the
/// base is passed over as veldir passes it over.
TEST(BoardCheckWindows, AFileHeldOpenByAnotherProgramIsInUse) {
  ScratchDirectory scratch;
  WindowsFileSystem files(scratch.path());
  scratch.writeFile("MAIN.dir", std::string(145, ' '));
  const HANDLE holder = CreateFileW(systemName(scratch.path("MAIN.dir"))->c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
  int error = -1;
  EXPECT_EQ(files.openRecordFile("MAIN.dir", error), nullptr);
  BoardNames names(files, DriveFolders{});
  BoardFileCheck file = describeBoardFile(names, "directory file", "MAIN.dir", error);
  CloseHandle(holder);

  EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(openFailureOf(ERROR_LOCK_VIOLATION), OpenFailure::kHeldOpen);
  EXPECT_EQ(file.verdict, FileVerdict::kInUse);
  EXPECT_EQ(verdictWord(file.verdict), "in use");
  EXPECT_TRUE(passesBaseOver(error));
  file.base = 0;
  file.passedOver = passesBaseOver(error);
  BoardCheck check;
  check.files.push_back(file);
  const std::string text = textBoardCheck(check);
  EXPECT_NE(text.find("    does not open  \"MAIN.dir\" is in use by another program\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("program being run"), std::string::npos) << text;
}

}  // namespace
}  // namespace veldir
