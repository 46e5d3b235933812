// The medium board of the benchmark (bench/run.sh: the same builder options and seed), listed
// by the built program. The list file's size and FNV-1a checksum below are those the program
// wrote before any change made for speed (computed with the build of commit e5184f0), so a
// change that alters a single byte of the listing fails here; the screen is compared whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>
#include <string_view>

#include "support/banner_text.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"
#include "synthetic_board.h"

namespace veldir {
namespace {

using testing::runProcess;
using testing::veldirBinary;

constexpr std::uint64_t kListFileChecksum = 0x50cd30c390321dcaULL;
constexpr std::size_t kListFileSize = 5069381;

/// FNV-1a, 64 bits.
std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

TEST(BenchBoard, ListsTheMediumBoardAsBefore) {
  ScratchDirectory folder;
  SyntheticBoardOptions options;
  options.bases = 2000;
  options.entries = 32000;
  options.verboseShare = 0.5;
  options.hiddenShare = 0.2;
  options.seed = 7;
  const SyntheticBoardSummary summary = writeSyntheticBoard(options, folder.path());
  ASSERT_EQ(summary.visibleEntries, 25600);

  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::string list = folder.readFile("FILES.TXT");
  EXPECT_EQ(list.size(), kListFileSize);
  EXPECT_EQ(fnv1a64(list), kListFileChecksum) << "in hexadecimal: " << std::hex << fnv1a64(list);

  EXPECT_EQ(result.output, testing::bannerTranscript() +
                               "Scanning directory lists ..... 25600 files total.\n"
                               "\n"
                               "Directory \u2500\u2500\u2500\u2500\u2500> Text Files 01998 #1998\n"
                               "File number \u2500\u2500\u2500> 25600\n"
                               "Percent done \u2500\u2500> 100%\n");
}

}  // namespace
}  // namespace veldir
