/*
 * Runs MachineFileSystem against real files in a scratch folder: a test lays out files, asks for
 * them through files by a name relative to that folder, and compares the results and Win32 error
 * codes. Where a test needs a second handle, a file attribute, an access list or a UTF-16 name, it
 * calls Win32 directly on a path under the same folder, so both sides meet at one file. GoogleTest
 * builds the fixture anew for each test, so tests share no fixture state.
 */
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_result.h"
#include "platform/file_system.h"
#include "platform/open_failure.h"
#include "platform/win32_file.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  // Must stay declared after scratch: members are built in declaration order, and this initializer
  // already calls scratch.path().
  MachineFileSystem files{scratch.path()};
};

TEST_F(WindowsFileSystemTest, RecordFileReadsAtOffsetsSharesTheFileAndAsksTheSizeAfresh) {
  scratch.writeFile("status.dat", "0123456789");
  int error = -1;
  auto file = files.openRecordFile("status.dat", error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, kFileOk);
  char bytes[4] = {};
  EXPECT_EQ(file->readAt(6, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  // Ten bytes from offset 8 leave two, so the read comes back short with 2; offset 20 lies past
  // the end and gives 0, not a failure.
  EXPECT_EQ(file->readAt(8, bytes, 4), 2);
  EXPECT_EQ(file->readAt(20, bytes, 4), 0);
  // The board may write its file while it is open here: the sharing lets it, and the size follows.
  const std::wstring name = *systemName(scratch.path("status.dat"));
  // Windows checks sharing both ways: the record file's handle must let others write, and the
  // flags here must allow the access that handle already has. FILE_APPEND_DATA without
  // FILE_WRITE_DATA puts the bytes at the end without a seek.
  const HANDLE writer = CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(writer, "ab", 2, &wrote, nullptr));
  CloseHandle(writer);
  // 10 bytes plus the 2 appended; a size remembered from the open would still say 10.
  EXPECT_EQ(file->size(), 12);
  EXPECT_EQ(file->close(), kFileOk);
  EXPECT_EQ(scratch.readFile("status.dat"), "0123456789ab");
}

TEST_F(WindowsFileSystemTest, FoldersDevicesAndDosDeviceNamesOpenAsMissingFiles) {
  scratch.makeDirectory("data");
  scratch.writeFile("data/general.dir", "x");
  for (const std::string name :
       {"data", "missing.dir", "CON", "con.dir", "data/CON", "data/Nul.DAT", "aux", "PRN.x.y",
        "com1.dir", "LPT9", "data/con .dir", "\\\\.\\pipe\\veldir-none"}) {
    // Set again for each name, so a call that leaves error alone shows as -1 instead of passing on
    // the code of the name before.
    int error = -1;
    EXPECT_EQ(files.openRecordFile(name, error), nullptr) << name;
    EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        << name << ": " << error;
    // Only the folder exists and has an identity, though it does not open as a record file; the
    // device names must not even seem to exist.
    EXPECT_EQ(files.exists(name), name == "data") << name;
    EXPECT_EQ(files.identify(name).has_value(), name == "data") << name;
  }
  int error = -1;
  EXPECT_NE(files.openRecordFile("data/general.dir", error), nullptr);
  // Names that only start like a device are files as any other.
  for (const std::string name :
       {"CONFIG.SYS", "COM0", "COM10", "LPT", "NULL.DIR", "xcon", "\\\\?\\C:\\x"})
    EXPECT_FALSE(namesDevice(name)) << name;
}

TEST_F(WindowsFileSystemTest, RecordFileThatMayNotBeWrittenFailsToOpenButReads) {
  scratch.writeFile("uploads.dat", "x");
  const std::wstring name = *systemName(scratch.path("uploads.dat"));
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  int error = -1;
  EXPECT_EQ(files.openRecordFile("uploads.dat", error), nullptr);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(files.checkAccess("uploads.dat", AccessWanted::kWrite), ERROR_ACCESS_DENIED);
  EXPECT_EQ(files.checkAccess("uploads.dat", AccessWanted::kRead), kFileOk);
  EXPECT_NE(files.openTextFile("uploads.dat", error), nullptr);
  EXPECT_EQ(files.checkAccess("gone.dat", AccessWanted::kRead), ERROR_FILE_NOT_FOUND);
  // With the attribute gone the same file opens, which shows that the attribute alone caused the
  // refusals above.
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_NE(files.openRecordFile("uploads.dat", error), nullptr);
}

TEST_F(WindowsFileSystemTest, AccessListThatDeniesWritingKeepsARecordFileShut) {
  scratch.writeFile("verbose.dat", "x");
  const std::wstring name = *systemName(scratch.path("verbose.dat"));
  // Everyone is denied writing; reading stays allowed.
  EXPLICIT_ACCESSW entries[2] = {};
  // A writable array, since the builder takes a non-const pointer; it stores that pointer rather
  // than the text, so the array must live until SetEntriesInAclW has run.
  wchar_t everyone[] = L"EVERYONE";
  BuildExplicitAccessWithNameW(&entries[0], everyone, FILE_GENERIC_WRITE, DENY_ACCESS,
                               NO_INHERITANCE);
  BuildExplicitAccessWithNameW(&entries[1], everyone, FILE_GENERIC_READ, GRANT_ACCESS,
                               NO_INHERITANCE);
  PACL list = nullptr;
  ASSERT_EQ(SetEntriesInAclW(2, entries, nullptr, &list), ERROR_SUCCESS);
  const DWORD set =
      SetNamedSecurityInfoW(const_cast<wchar_t*>(name.c_str()), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr);
  // The list was allocated by SetEntriesInAclW and is the caller's to free. It goes before the
  // assertion, which returns from the test on failure and would leak it.
  LocalFree(list);
  ASSERT_EQ(set, ERROR_SUCCESS);
  int error = -1;
  EXPECT_EQ(files.openRecordFile("verbose.dat", error), nullptr);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(files.checkAccess("verbose.dat", AccessWanted::kRead), kFileOk);
}

TEST_F(WindowsFileSystemTest, NamesAreUtf8InsideAndLongNamesOpen) {
  // "Ä" (byte 142 of code page 437) in a file's name, written and read through the system.
  const std::string umlaut = "\xC3\x84";
  // The file name is appended below with no separator between, so this path has to end in one.
  const std::wstring folder = *systemName(scratch.path(""));
  const HANDLE made = CreateFileW((folder + L"\u00C4.DIR").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  // The handle was opened with share mode 0, so while it lives any other open for reading or
  // writing fails with a sharing violation.
  CloseHandle(made);
  int error = -1;
  EXPECT_NE(files.openRecordFile(umlaut + ".DIR", error), nullptr) << error;
  const auto names = files.listDirectory("");
  ASSERT_TRUE(names);
  // Exactly one entry: "." and ".." must be left out, and the check has to come before the deep
  // folders are made in the same place.
  EXPECT_EQ(*names, std::vector<std::string>{umlaut + ".DIR"});
  // A folder that is not there, or a file, fails to list for a reason of the board.
  for (const std::string& notAFolder : {std::string("missing"), umlaut + ".DIR"}) {
    int listError = 0;
    EXPECT_EQ(files.listDirectory(notAFolder, listError), std::nullopt) << notAFolder;
    EXPECT_NE(openFailureOf(listError), OpenFailure::kOther) << notAFolder << ": " << listError;
    EXPECT_NE(openFailureOf(listError), OpenFailure::kNone) << notAFolder;
  }
  // A name that is not UTF-8 reaches nothing.
  EXPECT_EQ(files.openRecordFile("\x8E.DIR", error), nullptr);
  // Past the classic limit of 260 characters.
  std::string deep;
  // Twelve names of 30 characters and 11 separators make 371 characters, past 260 even before the
  // scratch path is added, while each single name stays short. Each level is made before the next,
  // which needs it as parent.
  for (int i = 0; i < 12; ++i) {
    deep += (i ? "/" : "") + std::string(30, static_cast<char>('a' + i));
    scratch.makeDirectory(deep);
  }
  ASSERT_GT(scratch.path(deep).size(), 300u);
  scratch.writeFile(deep + "/long.dat", "abc");
  auto file = files.openRecordFile(deep + "/long.dat", error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->size(), 3);
  EXPECT_TRUE(files.status(deep) && files.status(deep)->isFolder);
}

TEST_F(WindowsFileSystemTest, StatusTellsFoldersAndIdentityFollowsTheFile) {
  scratch.makeDirectory("DATA");
  scratch.writeFile("DATA/a", "1");
  const auto folder = files.status("DATA");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isFolder);
  EXPECT_TRUE(folder->changedLately);
  const auto file = files.status("data\\A");  // the system's own letter case and separator
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->isFolder);
  // The two identities come from different spellings of one file, so they must depend on the file
  // and not on the text of the name.
  EXPECT_EQ(files.identify("DATA/a"), file->identity);
  EXPECT_NE(files.identify("DATA"), file->identity);
  EXPECT_FALSE(files.status("DATA/b"));
}

}  // namespace
}  // namespace veldir
