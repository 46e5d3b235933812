// veldir-bench-history: the history's work for a large board, timed in-process.
//
//   veldir-bench-history make HISTORY BASES PER_BASE
//     writes the history of last night's run on a board of BASES bases of PER_BASE entries each
//     (the bench's large board's shape), every entry last listed yesterday and first listed on
//     a day of the year before; the writing streams, as a run's does.
//   veldir-bench-history night HISTORY NEW BASES PER_BASE [shuffled]
//     tonight's run on the same board, with a percent of each base's entries gone and twice as
//     many new: the index built from HISTORY, the update that merges tonight's listing with it a
//     base at a time and writes NEW, and NEW flushed to the disk (what a --history run adds);
//     and each base's entries read once more, as the counting pass of a --new run reads them
//     (through a HistoryBaseReader, and, for comparison, through loadHistoryBase). The bases
//     come in the history's order (the usual night), or in a shuffled order with "shuffled".
//     Prints one line of times in milliseconds and memory in KiB:
//       index update flush history loads history+loads map_loads peak_kib grown_kib entries
//       anon_kib anon_before_kib
//     history being index + update + flush, peak_kib the process's peak resident memory,
//     grown_kib how much the peak grew over the resident memory before the night's work (both
//     count the program's own pages, which the system may map in large pieces), anon_kib the
//     process's memory that is no file's as the update ends, its index and buffers still held,
//     anon_before_kib the same before the night's work.
//
// Tonight's names are formed from each base's number and each entry's, outside the timed spans,
// as the run takes them from the directory files.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "history/history_index.h"
#include "history/history_update.h"
#include "history/history_writer.h"
#include "platform/interrupt.h"
#include "platform/posix_file.h"

namespace {

using namespace veldir;
using Clock = std::chrono::steady_clock;

const HistoryDate kToday = historyDateOf(2027, 1, 4);

/// The base's directory-file name, as the bench's boards store it.
std::string baseKeyOf(int base) {
  char text[32];
  std::snprintf(text, sizeof text, "S%07d", base);
  return text;
}

/// Entry number's file name: an 8.3 name, as a board's are.
void fileNameOf(int base, int entry, std::string& out) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%04d%03d.ZIP", 'A' + (base * 7 + entry) % 26, base % 10000,
                entry);
  out.assign(text);
}

/// One percent of a base's entries are gone tonight, and as many are new (numbers past the
/// base's last night).
bool goneTonight(int base, int entry) {
  return (entry * 7 + base) % 100 == 0;
}

long peakKib() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

/// A line of /proc/self/status in KiB ("VmRSS:", "RssAnon:"), or 0.
long statusKib(const char* key) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, key, std::strlen(key)) == 0) kib = std::atol(line + std::strlen(key));
  }
  std::fclose(status);
  return kib;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "veldir-bench-history: %s\n", what.c_str());
  std::exit(1);
}

std::unique_ptr<File> openFile(const std::string& path, int flags, const Interrupt& interrupt) {
  int error = 0;
  const int fd = openDescriptor(path, flags, error, interrupt);
  if (fd < 0) fail(path + ": " + std::strerror(error));
  return adoptDescriptor(fd, interrupt);
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int make(const std::string& path, int bases, int perBase) {
  ManualInterrupt interrupt;
  auto file = openFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, interrupt);
  HistoryWriter writer(*file);
  HistoryEntry entry;
  entry.lastListed = HistoryDate{kToday.days - 1};
  for (int base = 0; base < bases; ++base) {
    entry.baseKey = baseKeyOf(base);
    for (int i = 0; i < perBase; ++i) {
      fileNameOf(base, i, entry.fileName);
      entry.firstListed = HistoryDate{kToday.days - 1 - (base * 31 + i) % 365};
      if (writer.write(entry) != 0) fail(path + ": a write failed");
    }
  }
  if (writer.finish() != 0 || file->close() != 0) fail(path + ": a write failed");
  return 0;
}

int night(const std::string& oldPath, const std::string& newPath, int bases, int perBase,
          bool shuffled) {
  ManualInterrupt interrupt;
  std::vector<int> order(static_cast<std::size_t>(bases));
  std::iota(order.begin(), order.end(), 0);
  if (shuffled) {
    // A fixed permutation: each base moves far from where the history holds it.
    std::uint64_t state = 12345;
    for (std::size_t i = order.size(); i > 1; --i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      std::swap(order[i - 1], order[static_cast<std::size_t>((state >> 33) % i)]);
    }
  }
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (int base : order)
    keys.push_back(baseKeyOf(base));
  std::vector<std::string> names(static_cast<std::size_t>(perBase) + 2);
  const long residentBefore = statusKib("VmRSS:");
  const long anonBefore = statusKib("RssAnon:");

  auto old = openFile(oldPath, O_RDONLY | O_CLOEXEC, interrupt);
  auto fresh = openFile(newPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, interrupt);
  std::uint64_t entries = 0;
  double loadsMs = 0;
  double mapLoadsMs = 0;
  long anonKib = 0;
  double updateMs = 0;
  const auto start = Clock::now();
  HistoryIndex index;
  HistoryDamage damage;
  int failure = 0;
  if (index.build(*old, damage, failure) != HistoryReader::Step::kEnd) {
    fail(oldPath + ": " + (failure != 0 ? std::strerror(failure) : damage.what));
  }
  const double indexMs = msSince(start);
  try {
    // The counting pass of a --new run: each base's entries read on their own, through one
    // base reader, and (for comparison) through loadHistoryBase, a map filled for each.
    HistoryBaseReader baseReader(*old, index);
    HistoryBaseTable table;
    const auto loadsStart = Clock::now();
    for (const std::string& key : keys) {
      if (baseReader.load(key, table) != HistoryReader::Step::kEnd) {
        fail(oldPath + ": a base's entries did not read");
      }
      entries += table.size();
    }
    loadsMs = msSince(loadsStart);
    HistoryBaseEntries baseEntries;
    const auto mapStart = Clock::now();
    for (const std::string& key : keys) {
      if (loadHistoryBase(*old, index, key, baseEntries, damage, failure) !=
          HistoryReader::Step::kEnd) {
        fail(oldPath + ": a base's entries did not read");
      }
    }
    mapLoadsMs = msSince(mapStart);

    HistoryWriter writer(*fresh);
    HistoryUpdate update(old.get(), index, oldPath, kToday, writer);
    for (std::size_t k = 0; k < order.size(); ++k) {
      const int base = order[k];
      std::size_t count = 0;
      for (int i = 0; i < perBase; ++i) {
        if (!goneTonight(base, i)) fileNameOf(base, i, names[count++]);
      }
      for (int i = perBase; i < perBase + 2 && count < names.size(); ++i)
        fileNameOf(base, i, names[count++]);
      const auto baseStart = Clock::now();
      update.beginBase(keys[k]);
      for (std::size_t n = 0; n < count; ++n) {
        update.firstListed(names[n]);
        update.record(names[n]);
      }
      update.endBase();
      updateMs += msSince(baseStart);
    }
    const auto finishStart = Clock::now();
    update.finish();
    updateMs += msSince(finishStart);
    anonKib = statusKib("RssAnon:");
  } catch (const RunEnd& end) {
    fail("the update ended: " + std::string(end.message()));
  }
  const auto flushStart = Clock::now();
  const int flushed = ::open(newPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (flushed < 0 || ::fsync(flushed) != 0) fail(newPath + ": fsync");
  ::close(flushed);
  const double flushMs = msSince(flushStart);
  if (fresh->close() != 0) fail(newPath + ": close");
  // What a --history run adds: the index, the update and the flush; a --new run reads each
  // base once more, in its counting pass.
  const double historyMs = indexMs + updateMs + flushMs;
  std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %ld %ld %llu %ld %ld\n", indexMs, updateMs, flushMs,
              historyMs, loadsMs, historyMs + loadsMs, mapLoadsMs, peakKib(),
              peakKib() - residentBefore, static_cast<unsigned long long>(entries), anonKib, anonBefore);
  return 0;
}

int number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 10000000) {
    fail(std::string(text) + " is not a count");
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 5) return make(argv[2], number(argv[3]), number(argv[4]));
  if (mode == "night" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "shuffled"))) {
    return night(argv[2], argv[3], number(argv[4]), number(argv[5]), argc == 7);
  }
  std::fputs(
      "usage: veldir-bench-history make HISTORY BASES PER_BASE\n"
      "       veldir-bench-history night HISTORY NEW BASES PER_BASE [shuffled]\n",
      stderr);
  return 2;
}
