/*
 * Writes a made-up board whose content follows from the options and the seed. The options are
 * checked before a file is touched; then writeSyntheticBoard makes and writes one base at a time,
 * entry by entry, instead of holding the board in memory. One Random feeds the make functions in
 * turn, so an added, dropped or moved draw changes the values that come after it.
 */
#include "synthetic_board.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "board_records.h"
#include "board_values.h"
#include "output_file.h"

namespace veldir {
namespace {

constexpr std::array<std::string_view, 8> kHiddenConditions = {"S90",     "FZ", "D99", "GF",
                                                               "S99|D99", "C1", "U1",  "FA&S20"};
constexpr std::array<std::string_view, 10> kVisibleConditions = {
    "", "S20", "D30|S99", "A18", "S50", "GM", "!FZ", "D10S10", "P0", ""};

constexpr std::array<std::string_view, 12> kTopics = {
    "General", "Utilities",  "Games",    "Telecom",   "Graphics", "Programming",
    "Music",   "Text Files", "Business", "Education", "Windows",  "Archivers"};
constexpr std::array<std::string_view, 32> kWords = {
    "shareware", "utility", "for",    "the",       "IBM",     "PC",     "with",   "source",
    "Turbo",     "Pascal",  "fast",   "new",       "version", "of",     "a",      "classic",
    "terminal",  "program", "EGA",    "VGA",       "CGA",     "game",   "sysop",  "door",
    "archive",   "menu",    "editor", "hard disk", "printer", "driver", "update", "docs"};
constexpr std::array<std::string_view, 4> kExtensions = {".ZIP", ".ARC", ".LZH", ".PAK"};

/// splitmix64: a small, fast generator whose sequence is the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves by a fixed step that wraps around at 64 bits, so the seed and the number of
  // earlier calls alone decide the result.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// A number from 0 to bound - 1.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

/// Whether item k of n is one of the `chosen` spread evenly over them (exactly `chosen` are).
bool isChosen(std::int64_t k, std::int64_t chosen, std::int64_t n) {
  // Compares the running totals before and after item k. With 3 of 10 chosen, k = 3 is taken
  // because 12 / 10 = 1 exceeds 9 / 10 = 0, and so are 6 and 9. n must not be 0.
  return (k + 1) * chosen / n > k * chosen / n;
}

/// Words up to a length, at least one word.
std::string words(Random& random, std::size_t width) {
  std::string text(random.pick(kWords));
  for (;;) {
    const std::string_view word = random.pick(kWords);
    // The word that does not fit is dropped, but its draw is spent. At width 20, "shareware
    // utility" has 17 characters and "the" would make 21.
    if (text.size() + 1 + word.size() > width) return text;
    text += ' ';
    text += word;
  }
}

std::string zeroPadded(std::int64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*lld", digits, static_cast<long long>(value));
  return buffer;
}

EntrySpec makeEntry(Random& random, std::int64_t number) {
  EntrySpec entry;
  for (int i = 0; i < 5; ++i)
    entry.fileName += static_cast<char>('A' + random.below(26));
  // Five letters, three digits and a four-character extension fill the field's 12 characters; the
  // remainder keeps entry 1000 at three digits, as 000.
  entry.fileName += zeroPadded(number % 1000, 3);
  entry.fileName += random.pick(kExtensions);
  // Widths run from 20 to 60, the field's capacity, so no description gets cut.
  entry.description = words(random, 20 + random.below(41));
  entry.blocks = 1 + static_cast<int>(random.below(16000));
  entry.filePoints = random.below(4) == 0 ? 1 + static_cast<int>(random.below(25)) : 0;
  static constexpr std::array<std::uint8_t, 3> kFlags = {
      EntrySpec::kOffline, EntrySpec::kNotValidated, EntrySpec::kResumeLater};
  const std::size_t roll = random.below(100);
  // Rolls 0, 1 and 2 set one flag each; the other 97 leave the flags at 0.
  if (roll < kFlags.size()) entry.flags = kFlags[roll];
  return entry;
}

VerboseSpec makeVerbose(Random& random) {
  VerboseSpec verbose;
  // Widths run from 25 to 50, again the capacity of the field.
  for (std::string& line : verbose.lines)
    line = words(random, 25 + random.below(26));
  return verbose;
}

BaseSpec makeBase(Random& random, int number, bool hidden) {
  BaseSpec base;
  // Built a character at a time: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" +
  // std::string and on assigning a literal.
  base.name.assign(1, '\x03');
  base.name += static_cast<char>('1' + random.below(9));
  base.name += random.pick(kTopics);
  base.name += ' ';
  base.name += zeroPadded(number, 5);
  base.fileName.assign(1, 'S');
  base.fileName += zeroPadded(number, 7);
  // Either branch takes one draw, so changing which bases are hidden does not shift the later
  // random values.
  base.accessCondition = hidden ? random.pick(kHiddenConditions) : random.pick(kVisibleConditions);
  if (random.below(10) == 0) base.flags = BaseSpec::kNoRatio;
  return base;
}

void checkOptions(const SyntheticBoardOptions& options) {
  // NaN fails the comparisons and is therefore rejected too.
  const auto isShare = [](double share) { return share >= 0.0 && share <= 1.0; };
  if (options.bases < 0 || options.entries < 0) {
    throw std::invalid_argument("the numbers of bases and entries must not be negative");
  }
  // The header stores the count as signed 16-bit. Entries are split evenly, so a total within this
  // bound keeps each base within 32767; with no bases, entries must be 0.
  if (options.entries > std::int64_t{options.bases} * 32767) {
    throw std::invalid_argument("too many entries: a base holds at most 32767");
  }
  if (!isShare(options.verboseShare) || !isShare(options.hiddenShare)) {
    throw std::invalid_argument("a share must lie between 0 and 1");
  }
}

}  // namespace

std::span<const std::string_view> syntheticHiddenConditions() {
  return kHiddenConditions;
}
std::span<const std::string_view> syntheticVisibleConditions() {
  return kVisibleConditions;
}

SyntheticBoardSummary writeSyntheticBoard(const SyntheticBoardOptions& options,
                                          const std::string& folder) {
  checkOptions(options);
  const std::int64_t bases = options.bases;
  const std::int64_t entries = options.entries;
  const auto hiddenTarget =
      static_cast<std::int64_t>(std::llround(static_cast<double>(bases) * options.hiddenShare));
  const auto verboseTarget =
      static_cast<std::int64_t>(std::llround(static_cast<double>(entries) * options.verboseShare));
  const auto dataFile = [&](std::string_view name) {
    return folder + "/" + boardFilePath(options.dataPath, name);
  };

  BoardSpec status;
  status.dataPath = options.dataPath;
  status.sizeColumnFlag = options.sizeColumnFlag;
  status.pointsColumnFlag = options.pointsColumnFlag;
  OutputFile::writeAll(folder + "/status.dat", encodeStatusRecord(status));

  Random random(options.seed);
  SyntheticBoardSummary summary;
  OutputFile uploads(dataFile("uploads.dat"));
  OutputFile verbose(dataFile("verbose.dat"));
  std::int64_t entryNumber = 0;
  for (std::int64_t b = 0; b < bases; ++b) {
    const bool hidden = hiddenTarget > 0 && isChosen(b, hiddenTarget, bases);
    const BaseSpec base = makeBase(random, static_cast<int>(b), hidden);
    uploads.write(encodeBaseRecord(base));
    // The difference of two running totals: 10 entries in 3 bases give 3, 6 - 3 = 3 and 10 - 6 =
    // 4, so the counts add up to the total.
    const std::int64_t count = (b + 1) * entries / bases - b * entries / bases;
    OutputFile directory(dataFile(base.fileName + ".dir"));
    directory.write(encodeDirectoryHeader(static_cast<int>(count)));
    for (std::int64_t e = 0; e < count; ++e, ++entryNumber) {
      EntrySpec entry = makeEntry(random, e + 1);
      if (verboseTarget > 0 && isChosen(entryNumber, verboseTarget, entries)) {
        // The counter before its increment is the record's number in verbose.dat; this holds
        // because the record is written right here, in the same order.
        entry.verboseIndex = static_cast<std::int32_t>(summary.verboseRecords++);
        verbose.write(encodeVerboseRecord(makeVerbose(random)));
      }
      directory.write(encodeEntryRecord(entry));
    }
    // Closed explicitly because the destructor would not report a failure.
    directory.close();
    ++summary.bases;
    summary.entries += count;
    if (hidden) {
      ++summary.hiddenBases;
    } else {
      summary.visibleEntries += count;
    }
  }
  uploads.close();
  verbose.close();
  return summary;
}

}  // namespace veldir
