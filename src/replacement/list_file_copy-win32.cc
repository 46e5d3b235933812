#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file_result.h"
#include "platform/list_file_commit.h"
#include "platform/win32_file.h"
#include "replacement/temporary_list_name.h"
#include "replacement/windows_list_files.h"

namespace veldir {

namespace {

/// Creates the file the new list is written to first: in the system's temporary folder, shared
/// with no one, deleted by the system when its handle closes (at the close, at an early end, or
/// when the process is ended from outside). INVALID_HANDLE_VALUE where none can be made.
HANDLE createCopyFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  static unsigned counter = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // Not the pattern of the temporary files beside a list: this one is never left to remove.
    const std::uint64_t unique = (::GetTickCount64() << 16) | ((++counter + attempt) & 0xffffu);
    const std::string leaf = temporaryCopyLeaf(::GetCurrentProcessId(), unique);
    const std::wstring name = std::wstring(folder) + std::wstring(leaf.begin(), leaf.end());
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    if (::GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

/// The piece the copy compares and writes at a time: a list that changed only here and there
/// is rewritten only there.
constexpr std::size_t kBlock = std::size_t{256} << 10;

/// Reads exactly size bytes at offset; 0, or the failure code (a file that ends first is short).
int readAllAt(HANDLE file, char* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, kBlock));
    if (!::ReadFile(file, bytes, asked, &got, &at)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return kShortRead;
      return static_cast<int>(error);
    }
    if (got == 0) return kShortRead;
    bytes += got;
    offset += got;
    size -= got;
  }
  return kFileOk;
}

/// Copies the bytes from begin to end of from to the same offsets of to, through write.
int copyRange(HANDLE from, HANDLE to, std::uint64_t begin, std::uint64_t end,
              std::vector<char>& buffer, const ListWrite& write) {
  for (std::uint64_t offset = begin; offset < end;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, kBlock));
    if (const int read = readAllAt(from, buffer.data(), size, offset)) return read;
    if (const int written = write(to, buffer.data(), size, offset)) return written;
    offset += size;
  }
  return kFileOk;
}

/// Sets the end of a file at length; 0 or the failure code.
int cutAt(HANDLE file, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
    return static_cast<int>(::GetLastError());
  }
  return kFileOk;
}

/// The size of an open file; false when it cannot be had.
bool sizeOf(HANDLE file, std::uint64_t& size) {
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(file, &value)) return false;
  size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

/// The old list's bytes that the copy has overwritten or cut off, kept (at their own offsets)
/// in a file of the system's temporary folder that the system deletes when it is closed, so
/// that a copy that cannot finish puts them back. Nothing is kept where nothing differs.
class OldBytes {
 public:
  OldBytes() = default;
  ~OldBytes() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  OldBytes(const OldBytes&) = delete;
  OldBytes& operator=(const OldBytes&) = delete;

  /// Keeps the size bytes at offset, whose old content is in bytes; 0 or the failure code.
  int keep(const char* bytes, std::size_t size, std::uint64_t offset) {
    if (file_ == INVALID_HANDLE_VALUE) {
      file_ = createCopyFile();
      if (file_ == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    }
    if (const int written = writeListBytesAt(file_, bytes, size, offset)) return written;
    if (!ranges_.empty() && ranges_.back().first + ranges_.back().second == offset) {
      ranges_.back().second += size;
    } else {
      ranges_.emplace_back(offset, size);
    }
    return kFileOk;
  }

  /// Keeps the bytes of list from begin to end, read from it.
  int keepFrom(HANDLE list, std::uint64_t begin, std::uint64_t end, std::vector<char>& buffer) {
    for (std::uint64_t offset = begin; offset < end;) {
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, kBlock));
      if (const int read = readAllAt(list, buffer.data(), size, offset)) return read;
      if (const int kept = keep(buffer.data(), size, offset)) return kept;
      offset += size;
    }
    return kFileOk;
  }

  /// Puts what was kept back into list and cuts it to its old length, then flushes it. All that
  /// can be done is done; false when something of it failed.
  bool putBack(HANDLE list, std::uint64_t oldSize, std::vector<char>& buffer) {
    bool whole = true;
    const ListWrite write = writeListBytesAt;
    for (const auto& [begin, length] : ranges_) {
      if (copyRange(file_, list, begin, begin + length, buffer, write) != kFileOk) whole = false;
    }
    if (cutAt(list, oldSize) != kFileOk) whole = false;
    return ::FlushFileBuffers(list) && whole;
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;  // offset and length, as kept
};

/// Makes sure there is room for the new list's bytes before any old byte is overwritten: the
/// bytes past the old end are written first (the old ones are overwritten where they stand,
/// which takes no room of its own), and cut back off when that fails. tailWritten says whether
/// that was done.
int makeRoom(HANDLE from, HANDLE to, std::uint64_t oldSize, std::uint64_t newSize,
             bool& tailWritten, std::vector<char>& buffer, const ListWrite& write) {
  tailWritten = false;
  if (newSize <= oldSize) return kFileOk;
  if (const int copied = copyRange(from, to, oldSize, newSize, buffer, write)) {
    cutAt(to, oldSize);
    ::FlushFileBuffers(to);
    return copied;
  }
  tailWritten = true;
  return kFileOk;
}

/// The list written to the copy file and copied over the old list, held open for writing from
/// the start, at the close.
class CopiedAtCloseFile : public File {
 public:
  CopiedAtCloseFile(HANDLE old, bool readable, HANDLE copy, const Interrupt& interrupt)
      : oldHandle_(old),
        readable_(readable),
        old_(adoptHandle(old, interrupt)),
        copyHandle_(copy),
        copy_(adoptHandle(copy, interrupt)),
        interrupt_(interrupt) {}
  ~CopiedAtCloseFile() override { discard(); }
  CopiedAtCloseFile(const CopiedAtCloseFile&) = delete;
  CopiedAtCloseFile& operator=(const CopiedAtCloseFile&) = delete;

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    return copy_ ? copy_->readAt(offset, buffer, size) : -ERROR_INVALID_HANDLE;
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    return copy_ ? copy_->read(buffer, size) : -ERROR_INVALID_HANDLE;
  }
  int write(const void* data, std::size_t size) override {
    return copy_ ? copy_->write(data, size) : ERROR_INVALID_HANDLE;
  }
  std::int64_t size() override { return copy_ ? copy_->size() : -ERROR_INVALID_HANDLE; }

  int close() override {
    if (!copy_) return kFileOk;
    int result = kFileOk;
    {
      // The commit point: a console event waits until the copy is done (and is then held
      // over) or has failed; an interrupt asked before it keeps the old list.
      const std::lock_guard<std::mutex> held(consoleEventsHeld());
      if (interrupt_.requested()) {
        discard();
        interrupt_.check();
      }
      result = copyOver();
      if (result == kFileOk) markListFileInPlace();
    }
    const int closed = old_->close();
    if (result == kFileOk) result = closed;
    copy_.reset();  // the system deletes it
    old_.reset();
    return result;
  }

  bool replacesAtClose() const override { return true; }

  void discard() override {
    copy_.reset();
    old_.reset();  // as it was: nothing was written to it
  }

 private:
  /// The new list over the old one; the old list as it was when that cannot finish.
  int copyOver() { return copyListOver(copyHandle_, oldHandle_, readable_, writeListBytesAt); }

  HANDLE oldHandle_;  // owned by old_
  bool readable_;
  std::unique_ptr<File> old_;
  HANDLE copyHandle_;           // owned by copy_
  std::unique_ptr<File> copy_;  // null once closed or discarded
  const Interrupt& interrupt_;
};

}  // namespace

int writeListBytesAt(HANDLE file, const char* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD wrote = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, kBlock));
    if (!::WriteFile(file, bytes, asked, &wrote, &at)) {
      return writeFailureCode(static_cast<int>(::GetLastError()));
    }
    if (wrote == 0) return kShortWrite;
    bytes += wrote;
    offset += wrote;
    size -= wrote;
  }
  return kFileOk;
}

int copyListOver(HANDLE from, HANDLE to, bool readable, const ListWrite& write) {
  std::uint64_t newSize = 0;
  std::uint64_t oldSize = 0;
  if (!sizeOf(from, newSize) || !sizeOf(to, oldSize)) return static_cast<int>(::GetLastError());
  std::vector<char> fresh(kBlock);
  std::vector<char> old(kBlock);
  bool tailWritten = false;
  if (const int room = makeRoom(from, to, oldSize, newSize, tailWritten, fresh, write)) {
    return room;
  }

  OldBytes kept;
  int result = kFileOk;
  // Only the pieces that differ are written, each kept first: what is written is what can be
  // put back.
  const std::uint64_t common = std::min(oldSize, newSize);
  for (std::uint64_t offset = 0; offset < common && result == kFileOk;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(common - offset, kBlock));
    result = readAllAt(from, fresh.data(), size, offset);
    if (result == kFileOk && readable) {
      result = readAllAt(to, old.data(), size, offset);
      if (result == kFileOk && std::memcmp(fresh.data(), old.data(), size) == 0) {
        offset += size;
        continue;
      }
      if (result == kFileOk) result = kept.keep(old.data(), size, offset);
    }
    if (result == kFileOk) result = write(to, fresh.data(), size, offset);
    offset += size;
  }
  if (result == kFileOk && newSize < oldSize) {
    if (readable) result = kept.keepFrom(to, newSize, oldSize, old);
    if (result == kFileOk) result = cutAt(to, newSize);
  }
  // Written today, as a list moved into place is, however little of it differed.
  if (result == kFileOk) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ::SetFileTime(to, nullptr, nullptr, &now);
  }
  if (result == kFileOk && !::FlushFileBuffers(to)) result = static_cast<int>(::GetLastError());
  if (result != kFileOk) kept.putBack(to, oldSize, old);
  return result;
}

std::unique_ptr<File> openStagedListFile(const std::wstring& name, int& error,
                                         const Interrupt& interrupt) {
  // Read too where it may be, so that the copy can compare it and keep what it overwrites.
  bool readable = true;
  HANDLE old = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
    readable = false;
    old = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (old == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  error = kFileOk;
  if (::GetFileType(old) != FILE_TYPE_DISK) return adoptHandle(old, interrupt);
  const HANDLE copy = createCopyFile();
  if (copy != INVALID_HANDLE_VALUE)
    return std::make_unique<CopiedAtCloseFile>(old, readable, copy, interrupt);
  // No temporary folder to write to: the list is written in place, from its start.
  if (!::SetEndOfFile(old)) {
    error = static_cast<int>(::GetLastError());
    ::CloseHandle(old);
    return nullptr;
  }
  return adoptHandle(old, interrupt);
}

}  // namespace veldir
