#include <windows.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/file_result.h"
#include "platform/list_file_commit.h"
#include "platform/win32_file.h"
#include "platform/windows_list_files.h"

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
    wchar_t leaf[64];
    std::swprintf(leaf, sizeof leaf / sizeof leaf[0], L".veldir-%lu-%llx%x.copy.tmp",
                  ::GetCurrentProcessId(), static_cast<unsigned long long>(::GetTickCount64()),
                  ++counter + attempt);
    const std::wstring name = std::wstring(folder) + leaf;
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    if (::GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

/// The list written to the copy file and copied over the old list, held open for writing from
/// the start, at the close.
class CopiedAtCloseFile : public File {
 public:
  CopiedAtCloseFile(HANDLE old, HANDLE copy, const Interrupt& interrupt)
      : oldHandle_(old),
        old_(adoptHandle(old, interrupt)),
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
  /// The new list over the old one, from its start, and the old one cut to its length.
  int copyOver() {
    std::vector<char> buffer(1 << 20);
    std::uint64_t done = 0;
    for (;;) {
      const std::int64_t got = copy_->readAt(done, buffer.data(), buffer.size());
      if (got < 0) return static_cast<int>(-got);
      if (got == 0) break;
      if (const int wrote = old_->write(buffer.data(), static_cast<std::size_t>(got));
          wrote != kFileOk) {
        return wrote;
      }
      done += static_cast<std::uint64_t>(got);
    }
    if (!::SetEndOfFile(oldHandle_)) return static_cast<int>(::GetLastError());
    return kFileOk;
  }

  HANDLE oldHandle_;  // owned by old_
  std::unique_ptr<File> old_;
  std::unique_ptr<File> copy_;  // null once closed or discarded
  const Interrupt& interrupt_;
};

}  // namespace

std::unique_ptr<File> openListCopiedAtClose(const std::wstring& name, int& error,
                                            const Interrupt& interrupt) {
  const HANDLE old = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  error = kFileOk;
  if (::GetFileType(old) != FILE_TYPE_DISK) return adoptHandle(old, interrupt);
  const HANDLE copy = createCopyFile();
  if (copy != INVALID_HANDLE_VALUE)
    return std::make_unique<CopiedAtCloseFile>(old, copy, interrupt);
  // No temporary folder to write to: the list is written in place, from its start.
  if (!::SetEndOfFile(old)) {
    error = static_cast<int>(::GetLastError());
    ::CloseHandle(old);
    return nullptr;
  }
  return adoptHandle(old, interrupt);
}

}  // namespace veldir
