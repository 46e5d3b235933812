#pragma once

#include <string>

#include "platform/byte_sink.h"
#include "screen/screen_output.h"

namespace veldir {

/// Shows the screen as plain text, for a standard output that is a pipe or a file: no escape
/// sequence at all. Each row is written as it scrolls off the top (it can never change again),
/// and at the end rows 1 to the last non-blank one; each row without its trailing blanks, its
/// glyphs in UTF-8, followed by "\n". A row that clearScreen wipes is never written.
class TranscriptOutput : public ScreenOutput {
 public:
  explicit TranscriptOutput(ByteSink& sink) : sink_(sink) {}

  int wrote(const Screen&, std::string_view, TextAttribute) override { return 0; }
  int scrolledOff(const ScreenRow& row) override;
  int changed(const Screen&) override { return 0; }
  int finish(const Screen& screen) override;
  /// Never: only rows that scroll off and the final screen are written.
  bool wantsChanges() const override { return false; }

 private:
  /// Appends row to buffer_ in transcript form.
  void appendRow(const ScreenRow& row);

  ByteSink& sink_;
  std::string buffer_;
};

}  // namespace veldir
