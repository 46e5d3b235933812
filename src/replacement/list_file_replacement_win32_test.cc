#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "platform/file_result.h"
#include "platform/win32_file.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"
#include "replacement/windows_list_files.h"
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

  ListFileReplacementWindowsTest() { replaceListFilesIn(files); }

  ScratchDirectory scratch;
  MachineFileSystem files{scratch.path()};
  std::wstring name = *systemName(scratch.path("files.txt"));
};

TEST_F(ListFileReplacementWindowsTest, ListFileReplacesAtCloseInBinaryOrIsLeftAsItWas) {
  scratch.writeFile("files.txt", "old\r\n");
  int error = -1;
  auto list = files.createTextFile("files.txt", error);
  ASSERT_NE(list, nullptr) << error;
  EXPECT_TRUE(list->replacesAtClose());
  ASSERT_EQ(list->write("a\r\nb\n\x1A", 6), kFileOk);
  EXPECT_EQ(scratch.readFile("files.txt"), "old\r\n");
  list->discard();
  EXPECT_EQ(scratch.readFile("files.txt"), "old\r\n");
  list = files.createTextFile("files.txt", error);
  ASSERT_NE(list, nullptr) << error;
  ASSERT_EQ(list->write("a\r\nb\n\x1A", 6), kFileOk);
  EXPECT_EQ(list->close(), kFileOk);
  EXPECT_EQ(scratch.readFile("files.txt"), std::string("a\r\nb\n\x1A", 6));
  // Nothing but the list is left in the folder.
  EXPECT_EQ(*files.listDirectory(""), std::vector<std::string>{"files.txt"});
  // A device is written in place.
  list = files.createTextFile("NUL", error);
  ASSERT_NE(list, nullptr) << error;
  EXPECT_FALSE(list->replacesAtClose());
  EXPECT_EQ(list->close(), kFileOk);
}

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

/// A process of this machine, started suspended so that it does nothing, and ended with the
/// test (or sooner, by end).
class IdleProcess {
 public:
  IdleProcess() {
    wchar_t command[] = L"cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                              nullptr, &startup, &info_);
  }
  ~IdleProcess() {
    if (!started_) return;
    end();
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  IdleProcess(const IdleProcess&) = delete;
  IdleProcess& operator=(const IdleProcess&) = delete;

  bool started() const { return started_ != 0; }
  DWORD id() const { return info_.dwProcessId; }
  /// Ends it from outside, as TerminateProcess ends a run, and waits until it has ended.
  void end() {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, INFINITE);
  }

 private:
  PROCESS_INFORMATION info_{};
  BOOL started_ = FALSE;
};

std::string temporaryListOf(DWORD process) {
  return temporaryListLeaf(process, 0x1a2b3);
}

TEST_F(ListFileReplacementWindowsTest, TemporaryListsOfEndedRunsAreRemovedAndNoOtherFile) {
  IdleProcess ended;
  IdleProcess running;
  ASSERT_TRUE(ended.started() && running.started()) << GetLastError();
  ended.end();
  const std::string endedList = temporaryListOf(ended.id());
  const std::string runningList = temporaryListOf(running.id());
  const std::string ownList = temporaryListOf(GetCurrentProcessId());
  scratch.makeDirectory("other");
  for (const std::string& file :
       {endedList, runningList, ownList, endedList + ".bak", "x" + endedList, "other/" + endedList,
        std::string(".veldir-") + std::to_string(ended.id()) + "-1.copy.tmp"}) {
    scratch.writeFile(file, "part of a list");
  }
  scratch.makeDirectory(".veldir-1-2.tmp");  // a folder of that name stays
  // One of this process's that it holds open, as a run holds its list while the history's turn
  // sweeps the folder again.
  const std::string ownOpenList = temporaryListLeaf(GetCurrentProcessId(), 0x4c5d6);
  const HANDLE ownOpen =
      CreateFileW(systemName(scratch.path(ownOpenList))->c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(ownOpen, INVALID_HANDLE_VALUE) << GetLastError();

  removeStaleTemporaryLists(scratch.path());
  CloseHandle(ownOpen);
  // The ended process's file goes, and one of this process's id that no one has open: it is an
  // ended process's whose id came round again.
  std::vector<std::string> kept = {
      ".veldir-1-2.tmp", ".veldir-" + std::to_string(ended.id()) + "-1.copy.tmp",
      runningList,       endedList + ".bak",
      "other",           "x" + endedList,
      ownOpenList};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(*files.listDirectory(""), kept);
  EXPECT_EQ(*files.listDirectory("other"), std::vector<std::string>{endedList});

  // The next list replaced in a folder takes its leftovers away with it.
  scratch.writeFile(endedList, "part of a list");
  ASSERT_EQ(writeList("new\r\n"), kFileOk);
  EXPECT_EQ(scratch.readFile("files.txt"), "new\r\n");
  const std::vector<std::string> left = *files.listDirectory("");
  EXPECT_EQ(std::count(left.begin(), left.end(), endedList), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), runningList), 1);
}

/// The names in the system's temporary folder that veldir's files take.
std::vector<std::string> temporaryFolderFiles() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW((std::wstring(folder) + L".veldir-*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(utf8Name(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

TEST_F(ListFileReplacementWindowsTest,
       AHardLinkedListStaysAsItWasUntilTheCloseThenBothLinksHoldIt) {
  scratch.writeFile("files.txt", "last night's list, longer than the new one\r\n");
  ASSERT_TRUE(
      CreateHardLinkW(systemName(scratch.path("other.txt"))->c_str(), name.c_str(), nullptr))
      << GetLastError();
  const std::vector<std::string> temporaryBefore = temporaryFolderFiles();
  int error = -1;
  // Discarded, at an early end: both links as they were, nothing left anywhere.
  auto list = files.createTextFile("files.txt", error);
  ASSERT_NE(list, nullptr) << error;
  EXPECT_TRUE(list->replacesAtClose());
  ASSERT_EQ(list->write("new\r\n", 5), kFileOk);
  EXPECT_EQ(scratch.readFile("other.txt"), "last night's list, longer than the new one\r\n");
  list->discard();
  for (const char* link : {"files.txt", "other.txt"})
    EXPECT_EQ(scratch.readFile(link), "last night's list, longer than the new one\r\n") << link;
  EXPECT_EQ(temporaryFolderFiles(), temporaryBefore);

  // Closed: the new list, whole, in both.
  list = files.createTextFile("files.txt", error);
  ASSERT_NE(list, nullptr) << error;
  ASSERT_EQ(list->write("new\r\n", 5), kFileOk);
  EXPECT_EQ(list->close(), kFileOk);
  for (const char* link : {"files.txt", "other.txt"})
    EXPECT_EQ(scratch.readFile(link), "new\r\n") << link;
  EXPECT_EQ(*files.listDirectory(""), (std::vector<std::string>{"files.txt", "other.txt"}));
  EXPECT_EQ(temporaryFolderFiles(), temporaryBefore);
}

/// Bytes of a list of size bytes, told apart by seed in every piece of it.
std::string listBytes(std::size_t size, char seed) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<unsigned char>(seed)) % 26);
  return bytes;
}

constexpr std::size_t kPiece = std::size_t{256} << 10;  // the piece the copy compares

TEST_F(ListFileReplacementWindowsTest, AHardLinkedListLongerThanTheNewOneEndsWhereTheNewOneEnds) {
  // Several pieces, the first alike in both (so it is not written), the rest different.
  const std::string old = listBytes(3 * kPiece + 1234, 'o');
  std::string fresh = old.substr(0, kPiece) + listBytes(kPiece + 17, 'n');
  scratch.writeFile("files.txt", old);
  ASSERT_TRUE(
      CreateHardLinkW(systemName(scratch.path("other.txt"))->c_str(), name.c_str(), nullptr))
      << GetLastError();
  const std::vector<std::string> temporaryBefore = temporaryFolderFiles();
  ASSERT_EQ(writeList(fresh), kFileOk);
  for (const char* link : {"files.txt", "other.txt"}) {
    const std::string now = scratch.readFile(link);
    EXPECT_EQ(now.size(), fresh.size()) << link;
    EXPECT_TRUE(now == fresh) << link;
  }
  EXPECT_EQ(temporaryFolderFiles(), temporaryBefore);
}

// The copy over an in-place list, with its writes to the list made to fail at the nth: a copy
// that cannot finish leaves the old list byte for byte (on both of its links), its length too,
// whether the new list is longer, shorter or as long; one that can, the new list.
TEST_F(ListFileReplacementWindowsTest, ACopyWhoseWriteFailsPartWayLeavesTheOldListOnBothLinks) {
  const std::string old = listBytes(3 * kPiece + 99, 'o');
  const std::string alike = old.substr(0, kPiece);
  const std::string fresh[] = {
      alike + listBytes(4 * kPiece + 5, 'n'),  // longer: its tail is written first
      alike + listBytes(kPiece + 3, 'n'),      // shorter: the old tail is cut off last
      listBytes(old.size(), 'n'),              // as long, every piece different
  };
  const std::wstring other = *systemName(scratch.path("other.txt"));
  const std::wstring staged = *systemName(scratch.path("new.bin"));
  for (const std::string& bytes : fresh) {
    bool finished = false;
    for (int nth = 1; !finished; ++nth) {
      ASSERT_LT(nth, 20) << bytes.size();
      DeleteFileW(other.c_str());
      DeleteFileW(name.c_str());
      scratch.writeFile("files.txt", old);
      ASSERT_TRUE(CreateHardLinkW(other.c_str(), name.c_str(), nullptr)) << GetLastError();
      scratch.writeFile("new.bin", bytes);
      const HANDLE from = CreateFileW(staged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
      const HANDLE to = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(from, INVALID_HANDLE_VALUE) << GetLastError();
      ASSERT_NE(to, INVALID_HANDLE_VALUE) << GetLastError();
      int writes = 0;
      const ListWrite failing = [&](HANDLE file, const char* data, std::size_t size,
                                    std::uint64_t offset) {
        if (++writes == nth) return static_cast<int>(ERROR_DISK_FULL);
        return writeListBytesAt(file, data, size, offset);
      };
      const int result = copyListOver(from, to, true, failing);
      CloseHandle(from);
      CloseHandle(to);
      finished = writes < nth;
      const std::string& expected = finished ? bytes : old;
      EXPECT_EQ(result, finished ? kFileOk : static_cast<int>(ERROR_DISK_FULL))
          << bytes.size() << " " << nth;
      for (const char* link : {"files.txt", "other.txt"}) {
        const std::string now = scratch.readFile(link);
        EXPECT_EQ(now.size(), expected.size()) << link << " " << bytes.size() << " " << nth;
        EXPECT_TRUE(now == expected) << link << " " << bytes.size() << " " << nth;
      }
    }
  }
}

// The commit point: an interrupt asked before the new list takes the old one's place keeps the
// old list (moved over, or copied over a hard-linked one); a close that puts it there says so.
TEST(ListFileCommitWindows, AnInterruptBeforeTheCloseKeepsTheOldListAndACloseIsInPlace) {
  for (const bool linked : {false, true}) {
    ScratchDirectory scratch;
    ManualInterrupt interrupt;
    MachineFileSystem files(interrupt, scratch.path());
    replaceListFilesIn(files);
    const std::wstring name = *systemName(scratch.path("files.txt"));
    scratch.writeFile("files.txt", "old\r\n");
    if (linked) {
      ASSERT_TRUE(
          CreateHardLinkW(systemName(scratch.path("other.txt"))->c_str(), name.c_str(), nullptr));
    }
    const std::vector<std::string> before = *files.listDirectory("");
    int error = -1;
    auto list = files.createTextFile("files.txt", error);
    ASSERT_NE(list, nullptr) << error;
    ASSERT_EQ(list->write("new\r\n", 5), kFileOk);
    interrupt.request();
    EXPECT_THROW(list->close(), Interrupted) << linked;
    list.reset();
    EXPECT_EQ(scratch.readFile("files.txt"), "old\r\n") << linked;
    EXPECT_EQ(*files.listDirectory(""), before) << linked;
    EXPECT_FALSE(files.listFileCommit().inPlace) << linked;

    interrupt.clear();
    list = files.createTextFile("files.txt", error);
    ASSERT_NE(list, nullptr) << error;
    ASSERT_EQ(list->write("new\r\n", 5), kFileOk);
    EXPECT_EQ(list->close(), kFileOk) << linked;
    EXPECT_EQ(scratch.readFile("files.txt"), "new\r\n") << linked;
    EXPECT_TRUE(files.listFileCommit().inPlace) << linked;
  }
}

}  // namespace
}  // namespace veldir
