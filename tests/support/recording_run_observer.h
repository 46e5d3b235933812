#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/run_observer.h"

namespace veldir::testing {

/// A RunObserver that keeps what a watched run tells it as lines, in order: "open uploads.dat 0"
/// (the open's failure code), "base 2", "count 3 3 3" (listed, stored, held), "end directory
/// file Runtime error 005 at 0002:0080." (or the message a stage said), "list file 0 0"
/// (the guard's two verdicts), "option -s50", "prefile header.txt", "history read 3" (or
/// "history started 0"), "to list 2". The list file's creation
/// is judged by listFileOpens.
struct RecordingRunObserver : RunObserver {
  static std::string fileName(RunFile which) { return std::string(runFileWord(which)); }

  void fileOpened(RunFile which, const std::string&, int error, RecordFile* file) override {
    told.push_back("open " + fileName(which) + " " + std::to_string(error) +
                   (file ? "" : " (none)"));
  }
  AccessObserver* baseMet(std::int64_t number, const FileBaseRecord&) override {
    told.push_back("base " + std::to_string(number));
    return nullptr;
  }
  void entriesCounted(std::int16_t listed, std::int16_t stored, std::int64_t held) override {
    told.push_back("count " + std::to_string(listed) + " " + std::to_string(stored) + " " +
                   std::to_string(held));
  }
  void stepWouldEnd(RunFile which, const RunEnd& end) override {
    std::string line = "end " + fileName(which) + ": ";
    switch (end.kind()) {
      case RunEnd::Kind::kFailure: {
        char site[32];
        std::snprintf(site, sizeof site, "%X:%X", unsigned{end.site().segment},
                      unsigned{end.site().offset});
        line += "failure " + std::to_string(end.code()) + " at " + site;
        break;
      }
      case RunEnd::Kind::kFatal:
        line += "fatal " + std::string(end.message());
        break;
      case RunEnd::Kind::kEnded:
        line += "ended " + std::to_string(end.code()) + " " + std::string(end.message());
        break;
      case RunEnd::Kind::kInterrupted:
        line += "interrupted";
        break;
    }
    told.push_back(line);
  }
  bool listFileJudged(bool replacesInput, bool neverPutInPlace) override {
    told.push_back("list file " + std::to_string(int{replacesInput}) + " " +
                   std::to_string(int{neverPutInPlace}));
    return listFileOpens;
  }
  void argumentMet(const std::string& argument, bool isOption) override {
    told.push_back((isOption ? "option " : "prefile ") + argument);
  }
  void historyRead(bool started, std::uint64_t entries) override {
    told.push_back(std::string("history ") + (started ? "started " : "read ") +
                   std::to_string(entries));
  }
  void entriesToList(std::int32_t count) override {
    told.push_back("to list " + std::to_string(count));
  }

  bool listFileOpens = true;
  std::vector<std::string> told;
};

}  // namespace veldir::testing
