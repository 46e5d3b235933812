#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/file_result.h"
#include "platform/file_system.h"

namespace veldir {

/// A file of fixed-size records read by record number, numbered from 0. Reads go through a
/// buffer that lives from the open to the close (large preads, not one call per record), filled
/// no further than the end of the file as last measured (the open's measure first, where the
/// open took one), so that no read is spent only to find the end. The buffer is made at the
/// first read: a file read for its header alone (FirstRead::kRecordAlone, and no read after)
/// costs the room of one record, not a whole buffer. recordCount asks the size afresh;
/// knownRecordCount takes the open's. By default the first read after the open fetches
/// only the record asked for, so that a file read for its header alone (a directory file in the
/// counting pass) costs one small read; a file read through (FirstRead::kFill) has its buffer
/// filled by the first read already.
class RecordFile {
 public:
  /// What the first read after the open fetches: the record asked for alone, or the buffer.
  enum class FirstRead { kRecordAlone, kFill };

  RecordFile(std::unique_ptr<File> file, std::size_t recordSize,
             FirstRead firstRead = FirstRead::kRecordAlone);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  /// A record file over file, the result of an open: null where the open failed (file null).
  static std::unique_ptr<RecordFile> over(std::unique_ptr<File> file, std::size_t recordSize,
                                          FirstRead firstRead = FirstRead::kRecordAlone);

  std::size_t recordSize() const { return recordSize_; }
  /// Sets count to the number of whole records (a trailing partial record is not one), the size
  /// asked afresh. Returns 0 or the failure code of the size query.
  int recordCount(std::int64_t& count);
  /// recordCount from the size the open measured, where it measured one (no call made); else
  /// asked afresh as recordCount asks it.
  int knownRecordCount(std::int64_t& count);
  /// True when record n lies in the buffer, so that reading it makes no call.
  bool holds(std::int64_t n) const {
    return n >= bufferFirst_ && n < bufferFirst_ + bufferRecords_;
  }
  /// Empties the buffer, so that the next read fetches what the file holds now.
  void dropBuffer() { bufferRecords_ = 0; }
  /// Reads record n into out (recordSize bytes). Returns 0, 100 when the file holds less than
  /// the whole record (n negative included), or the failure code of the read.
  int readRecord(std::int64_t n, std::uint8_t* out);
  /// As readRecord, but points record at record n where it lies in the buffer (recordSize
  /// bytes, good until the next read or the close) instead of copying it: for the records read
  /// once per entry.
  int viewRecord(std::int64_t n, const std::uint8_t*& record) {
    // Here in the header for the record that lies in the buffer, nearly every one.
    if (!holds(n)) return fillAndView(n, record);
    record = buffer_.get() + static_cast<std::size_t>(n - bufferFirst_) * recordSize_;
    return kFileOk;
  }
  /// Closes the file; 0 or the failure code. Later calls return 0.
  int close();
  /// Gives the open file up, unclosed, to be kept open without the buffer; the record file then
  /// holds none, as once closed.
  std::unique_ptr<File> releaseFile() {
    bufferRecords_ = 0;
    return std::move(file_);
  }

 private:
  /// viewRecord for a record the buffer does not hold: the buffer filled from record n on.
  int fillAndView(std::int64_t n, const std::uint8_t*& record);
  /// How many bytes to read to fill the buffer from record n on.
  std::size_t fillBytes(std::int64_t n) const;

  std::unique_ptr<File> file_;
  std::size_t recordSize_;
  std::size_t bufferBytes_;
  // Not zeroed: only what a read put there is ever looked at.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t allocated_ = 0;       // the bytes buffer_ holds room for (0 before the first read)
  std::int64_t bufferFirst_ = 0;    // record number of the buffer's first record
  std::int64_t bufferRecords_ = 0;  // whole records held
  bool fillsBuffer_ = false;        // false until the first read, for FirstRead::kRecordAlone
  std::int64_t sizeAtOpen_ = -1;    // the size the open measured, -1 where it measured none
  std::int64_t lastSize_ = -1;      // the size last measured (the open's first), -1 for none
};

}  // namespace veldir
