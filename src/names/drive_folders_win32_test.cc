/*
 * Sets one drive variable and unsets another, then checks that the first gives its folder in UTF-8
 * and the second the machine's root.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "names/drive_folders.h"

namespace veldir {
namespace {

TEST(DriveFoldersWindows, ALetterWithoutAVariableIsTheRealDrive) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELDIR_DRIVE_C", L"D:\\dos\\c\u00C4"));
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELDIR_DRIVE_E", nullptr));
  const DriveFolders drives = processDriveFolders();
  // The folders are already held in drives, so clearing the variable only keeps it from later
  // tests.
  SetEnvironmentVariableW(L"VELDIR_DRIVE_C", nullptr);
  EXPECT_EQ(drives.folderOf('c'), std::optional<std::string>("D:\\dos\\c\xC3\x84"));
  EXPECT_EQ(drives.folderOf('E'), std::optional<std::string>("E:\\"));
  EXPECT_FALSE(drives.isMachineDrive('C'));
  EXPECT_TRUE(drives.isMachineDrive('e'));
}

}  // namespace
}  // namespace veldir
