#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "explain/board_check.h"
#include "explain/json_report.h"
#include "explain/text_report.h"
#include "listing/directory_file.h"
#include "names/board_names.h"
#include "names/drive_folders.h"
#include "platform/open_failure.h"
#include "platform/win32_file.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// A directory file another program holds open sharing nothing: veldir's open fails with a
/// sharing violation, the check says the file is in use (not that it may not be had), and the
/// base is passed over as veldir passes it over.
TEST(BoardCheckWindows, AFileHeldOpenByAnotherProgramIsInUse) {
  ScratchDirectory scratch;
  MachineFileSystem files(scratch.path());
  scratch.writeFile("MAIN.dir", std::string(145, ' '));
  const HANDLE holder = CreateFileW(systemName(scratch.path("MAIN.dir"))->c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
  int error = -1;
  EXPECT_EQ(files.openRecordFile("MAIN.dir", error), nullptr);
  const FixedSteadyClock steadyClock;
  BoardNames names(files, DriveFolders{}, steadyClock);
  BoardFileCheck file = describeBoardFile(names, RunFile::kDirectory, "MAIN.dir", error);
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

/// A drive letter with no variable is the machine's drive: the check says so, and names no
/// variable as if it were set; a letter the machine has no drive for gets a hint to set one.
TEST(BoardCheckWindows, ADriveLetterWithNoVariableIsTheMachinesDrive) {
  ScratchDirectory scratch;
  scratch.makeDirectory("BBS");
  scratch.writeFile("BBS/MAIN.dir", std::string(145, ' '));
  std::string present = scratch.path("BBS/MAIN.dir");
  std::replace(present.begin(), present.end(), '/', '\\');
  ASSERT_EQ(present.substr(0, 3), "C:\\");
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELDIR_DRIVE_C", nullptr));
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELDIR_DRIVE_Q", nullptr));
  ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  MachineFileSystem files;
  const FixedSteadyClock steadyClock;
  BoardNames names(files, processDriveFolders(), steadyClock);
  BoardCheck check;
  std::string missingFolder = scratch.path("NOBBS/STATUS.DAT");
  std::replace(missingFolder.begin(), missingFolder.end(), '/', '\\');
  for (const std::string& formed : {present, std::string("Q:\\BBS\\STATUS.DAT"), missingFolder}) {
    int error = -1;
    const auto opened = files.openRecordFile(*names.resolve(formed), error);
    check.files.push_back(describeBoardFile(names, RunFile::kStatus, formed, opened ? 0 : error));
  }
  EXPECT_EQ(check.files[0].verdict, FileVerdict::kOpens);
  EXPECT_EQ(check.files[1].verdict, FileVerdict::kMissing);
  // Joined to the drive's root with no separator added: "C:\users/...", never "C:\/users/...".
  const std::optional<std::string> resolved = names.resolve(present);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->substr(0, 4), present.substr(0, 4)) << *resolved;
  EXPECT_EQ(check.files[1].hint,
            "there is no drive Q: on this machine; set VELDIR_DRIVE_Q to the folder that stands "
            "for it");
  // A folder missing on the machine's drive: the board's drive may be a folder here.
  EXPECT_EQ(check.files[2].verdict, FileVerdict::kMissing);
  EXPECT_EQ(check.files[2].hint,
            "VELDIR_DRIVE_C is not set, so C: is this machine's drive; where the board's drive C: "
            "is a folder here, set VELDIR_DRIVE_C to it");
  const std::string text = textBoardCheck(check);
  EXPECT_NE(text.find("    \"C:\"           -> \"C:\\\" (the machine's drive)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    does not open  \"Q:\\\" is missing\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(VELDIR_DRIVE_"), std::string::npos) << text;
  const std::string json = jsonBoardCheck(check);
  EXPECT_NE(json.find("{\"formed\":\"C:\",\"entry\":\"C:\\\\\",\"rule\":\"machine drive\""),
            std::string::npos)
      << json;
}

/// Where the check shows a name as resolved, it is the entries' own letter case with one
/// separator: "\" where the formed name has one (a drive folder's own "\" included), "/" where it
/// has "/" only; the name as formed stays as formed.
TEST(BoardCheckWindows, AResolvedNameHasTheEntriesCaseAndOneSeparator) {
  ScratchDirectory scratch;
  scratch.makeDirectory("drive");
  scratch.makeDirectory("drive/bbs");
  scratch.makeDirectory("drive/bbs/data");
  scratch.writeFile("drive/bbs/data/UPLOADS.DAT", std::string(237, ' '));
  scratch.makeDirectory("board");
  scratch.makeDirectory("board/data");
  scratch.writeFile("board/data/main.dir", std::string(145, ' '));
  std::string drive = scratch.path("drive");
  std::replace(drive.begin(), drive.end(), '/', '\\');
  const std::string variable = drive;
  const DriveFolders drives =
      DriveFolders::fromEnvironment([&variable](const char* name) -> const char* {
        return std::string_view(name) == "VELDIR_DRIVE_C" ? variable.c_str() : nullptr;
      });
  MachineFileSystem files(scratch.path("board"));
  const FixedSteadyClock steadyClock;
  BoardNames names(files, drives, steadyClock);
  struct Case {
    std::string formed;
    std::string resolved;
    std::optional<std::string> missingIn;
  };
  const Case cases[] = {
      {"C:\\BBS\\DATA\\uploads.dat", drive + "\\bbs\\data\\UPLOADS.DAT", std::nullopt},
      {"C:\\BBS\\NODATA\\uploads.dat", drive + "\\bbs\\NODATA\\uploads.dat", drive + "\\bbs"},
      {"DATA/MAIN.dir", "data/main.dir", std::nullopt},
      {"DATA\\MAIN.dir", "data\\main.dir", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formed);
    int error = -1;
    const auto opened = files.openRecordFile(*names.resolve(c.formed), error);
    const BoardFileCheck file =
        describeBoardFile(names, RunFile::kUploads, c.formed, opened ? 0 : error);
    EXPECT_EQ(file.formed, c.formed);
    EXPECT_EQ(file.resolvedName, c.resolved);
    EXPECT_EQ(file.missingIn, c.missingIn);
    BoardCheck check;
    check.files.push_back(file);
    const std::string text = textBoardCheck(check);
    EXPECT_NE(text.find("\"" + c.formed + "\"\n"), std::string::npos) << text;
    // The verdict's row, its value on a line of its own where the name is long.
    if (!c.missingIn) {
      EXPECT_NE(text.find("    opens"), std::string::npos) << text;
      EXPECT_NE(text.find("\"" + c.resolved + "\"\n"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace veldir
