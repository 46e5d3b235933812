#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "console/file_result.h"
#include "console/win32_file.h"
#include "console/windows_file_system.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// The access list of a file, in the system's string form.
std::wstring accessListOf(const std::wstring& name) {
  DWORD needed = 0;
  GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<unsigned char> descriptor(needed);
  if (needed == 0 || !GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                       needed, &needed)) {
    return L"none";
  }
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"none";
  }
  std::wstring list(text);
  LocalFree(text);
  return list;
}

/// The user this process runs as, in the string form of a SID.
std::wstring processUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<unsigned char> user(needed);
  std::wstring sid;
  wchar_t* text = nullptr;
  if (GetTokenInformation(token, TokenUser, user.data(), needed, &needed) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    sid = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return sid;
}

bool setAccessList(const std::wstring& name, const std::wstring& list) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(list.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return false;
  }
  const BOOL set = SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return set;
}

class ListFileReplacementWindowsTest : public ::testing::Test {
 protected:
  /// Writes a new list over files.txt through the list file's replacement: the close's result.
  int writeList(const std::string& bytes) {
    int error = -1;
    auto list = files.createTextFile("files.txt", error);
    if (!list) return error;
    EXPECT_TRUE(list->replacesAtClose());
    EXPECT_EQ(list->write(bytes.data(), bytes.size()), kFileOk);
    return list->close();
  }

  ScratchDirectory scratch;
  WindowsFileSystem files{scratch.path()};
  std::wstring name = *systemName(scratch.path("files.txt"));
};

TEST_F(ListFileReplacementWindowsTest, TheNewListKeepsTheOldOnesAccessListAndAttributes) {
  scratch.writeFile("fresh.txt", "");
  const std::wstring fresh = accessListOf(*systemName(scratch.path("fresh.txt")));
  scratch.writeFile("files.txt", "old\r\n");
  // Only this user may have the list: everyone else, who a new file lets read, is shut out.
  const std::wstring user = processUser();
  ASSERT_FALSE(user.empty());
  ASSERT_TRUE(setAccessList(name, L"D:P(A;;FA;;;SY)(A;;FA;;;" + user + L")"));
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const std::wstring kept = accessListOf(name);
  ASSERT_NE(kept, fresh);  // else the test could not tell

  ASSERT_EQ(writeList("new\r\n"), kFileOk);
  EXPECT_EQ(scratch.readFile("files.txt"), "new\r\n");
  EXPECT_EQ(accessListOf(name), kept);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_ARCHIVE, 0u);
  EXPECT_EQ(*files.listDirectory(""), (std::vector<std::string>{"files.txt", "fresh.txt"}));

  // A new list file gets what any new file gets there.
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(DeleteFileW(name.c_str()));
  ASSERT_EQ(writeList("first\r\n"), kFileOk);
  EXPECT_EQ(accessListOf(name), fresh);
}

TEST_F(ListFileReplacementWindowsTest, AListHeldOpenIsReplacedOnlyWhereItsHolderLetsIt) {
  struct Case {
    DWORD holderShares;
    int closed;
    const char* after;
  };
  const Case cases[] = {
      // A holder that lets the file be deleted or renamed: it keeps reading the old list.
      {FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kFileOk, "new\r\n"},
      // One that does not: the old list stays as it was, and the close says why.
      {FILE_SHARE_READ | FILE_SHARE_WRITE, ERROR_SHARING_VIOLATION, "old\r\n"},
      {FILE_SHARE_READ, ERROR_SHARING_VIOLATION, "old\r\n"},
  };
  for (const Case& c : cases) {
    scratch.writeFile("files.txt", "old\r\n");
    const HANDLE holder =
        CreateFileW(name.c_str(), GENERIC_READ, c.holderShares, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(writeList("new\r\n"), c.closed) << c.holderShares;
    CloseHandle(holder);
    EXPECT_EQ(scratch.readFile("files.txt"), c.after) << c.holderShares;
    EXPECT_EQ(*files.listDirectory(""), std::vector<std::string>{"files.txt"}) << c.holderShares;
  }
}

TEST_F(ListFileReplacementWindowsTest, AnOldListRemovedDuringTheRunIsStillWritten) {
  scratch.writeFile("files.txt", "old\r\n");
  int error = -1;
  auto list = files.createTextFile("files.txt", error);
  ASSERT_NE(list, nullptr) << error;
  ASSERT_EQ(list->write("new\r\n", 5), kFileOk);
  ASSERT_TRUE(DeleteFileW(name.c_str()));
  EXPECT_EQ(list->close(), kFileOk);
  EXPECT_EQ(scratch.readFile("files.txt"), "new\r\n");
  EXPECT_EQ(*files.listDirectory(""), std::vector<std::string>{"files.txt"});
}

TEST_F(ListFileReplacementWindowsTest, AReadOnlyListIsNotReplaced) {
  scratch.writeFile("files.txt", "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  int error = -1;
  EXPECT_EQ(files.createTextFile("files.txt", error), nullptr);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(scratch.readFile("files.txt"), "old\r\n");
}

}  // namespace
}  // namespace veldir
