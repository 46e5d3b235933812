/*
 * Runs runBoardCommand in-process with temporary files for its three streams, then checks the exit
 * code, the captured text and the files on disk. run prepares the input and collects the output;
 * contents reads a stream back and closes it. The failing cases also check that the target folder
 * stays empty.
 */
#include "board_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/record_bytes.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// A run of the command with in-memory streams.
struct CommandRun {
  // Not a code the command returns, so a result that was never filled in stands out.
  int code = -1;
  std::string out;
  std::string err;
};

std::string contents(std::FILE* file) {
  // The command leaves the position at the end of what it wrote, and C requires repositioning
  // between writing and reading the same stream.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  std::fclose(file);
  return text;
}

CommandRun run(const std::vector<std::string>& args, const std::string& input = "") {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  // Without this the command would start reading at the end of the input and see an empty
  // description.
  std::rewind(in);
  CommandRun result;
  result.code = runBoardCommand(args, in, out, err);
  std::fclose(in);
  result.out = contents(out);
  result.err = contents(err);
  return result;
}

TEST(BoardCommand, BadCommandLinesShowTheUsageAndExit2) {
  ScratchDirectory folder;
  // From the top: wrong argument counts, an unknown first option, then synthetic boards with too
  // few arguments, a base count that is no number, 40000 entries where one base holds 32767, an
  // option without its value, a share above 1, a share with trailing text and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only-one"},
      {"a", "b", "c"},
      {"--bogus", folder.path()},
      {"--synthetic", "1", "2"},
      {"--synthetic", "x", "2", folder.path()},
      {"--synthetic", "1", "40000", folder.path()},
      {"--synthetic", "2", "3", folder.path(), "--seed"},
      {"--synthetic", "2", "3", folder.path(), "--hidden-share", "2"},
      {"--synthetic", "2", "3", folder.path(), "--verbose-share", "0.5x"},
      {"--synthetic", "2", "3", folder.path(), "--colour", "1"},
  };
  for (const std::vector<std::string>& args : cases) {
    const CommandRun result = run(args);
    EXPECT_EQ(result.code, 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(result.err.find("usage: veldir-board DESCRIPTION FOLDER"), std::string::npos);
  }
  // The arguments are checked before anything is written, so even the cases that name this folder
  // leave it empty.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(BoardCommand, WritesTheBoardADescriptionDescribes) {
  ScratchDirectory folder;
  const std::string description = folder.path("board.txt");
  std::FILE* file = std::fopen(description.c_str(), "wb");
  std::fputs("status path=\"data/\"\nbase \"General\" file=GENERAL\nentry \"A.ZIP\"\n", file);
  std::fclose(file);
  // The board goes into a subfolder that does not exist yet, so creating it is covered too.
  const CommandRun result = run({description, folder.path("board")});
  EXPECT_EQ(result.code, 0) << result.err;
  // The header record and the one entry, 146 bytes each.
  EXPECT_EQ(folder.readFile("board/data/GENERAL.dir").size(), 2 * 146u);
}

TEST(BoardCommand, ReadsTheDescriptionFromStandardInputForADash) {
  ScratchDirectory folder;
  const CommandRun result = run({"-", folder.path()}, "status path=\"x/\"\n");
  EXPECT_EQ(result.code, 0) << result.err;
  // uploads.dat holds one record per base, so a board without bases gets an empty file, not a
  // missing one.
  EXPECT_EQ(folder.readFile("x/uploads.dat"), "");
  EXPECT_EQ(folder.readFile("status.dat").size(), 5666u);
}

TEST(BoardCommand, AFaultyDescriptionOrMissingFileExits1WithTheReason) {
  ScratchDirectory folder;
  CommandRun result = run({"-", folder.path()}, "\nbase \"B\"\n");
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err,
            "veldir-board: <stdin>: line 2: base: needs file= (the directory file's name "
            "without .dir)\n");
  result = run({folder.path("none.txt"), folder.path()});
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("cannot open " + (folder.path("none.txt"))), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(BoardCommand, SyntheticBoardReportsItsCounts) {
  ScratchDirectory folder;
  const CommandRun result = run({"--synthetic", "10", "100", folder.path(), "--seed", "3",
                                 "--verbose-share", "0.25", "--hidden-share", "0.5"});
  EXPECT_EQ(result.code, 0) << result.err;
  // Half of 10 bases hidden gives 5, and a quarter of 100 entries gives 25 verbose records.
  EXPECT_EQ(result.out, "bases 10 (hidden 5), entries 100 (visible 50), verbose records 25\n");
  EXPECT_EQ(folder.readFile("data/uploads.dat").size(), 10 * 237u);
}

TEST(BoardCommand, HelpGoesToStandardOutput) {
  const CommandRun result = run({"--help"});
  EXPECT_EQ(result.code, 0);
  // A match at position 0 means that the output begins with this text.
  EXPECT_EQ(result.out.rfind("usage: veldir-board", 0), 0u);
}

}  // namespace
}  // namespace veldir
