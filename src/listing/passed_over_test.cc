/*
 * Tests the collection of bases left out of the list and the reason found for each. The first test
 * fills the collection by hand, as two passes would; the second lets an open fail in an in-memory
 * file system and hands its error code to passedOverBase.
 */
#include "listing/passed_over.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/directory_file.h"
#include "names/board_names.h"
#include "platform/steady_clock.h"
#include "support/memory_file_system.h"

namespace veldir {
namespace {

PassedOverBase base(std::int64_t number, PassOverReason reason) {
  return {number, "Base " + std::to_string(number), "data/B.dir", reason};
}

TEST(PassedOverBases, HoldEachBaseOnceInBaseOrderAsTheLastPassFoundIt) {
  PassedOverBases passedOver;
  EXPECT_TRUE(passedOver.empty());
  passedOver.note(base(7, PassOverReason::kMissing));
  passedOver.note(base(2, PassOverReason::kMayNotBeRead));
  passedOver.note(base(7, PassOverReason::kNotRegularFile));  // the writing pass
  std::vector<std::int64_t> numbers;
  // The map is keyed by number, so 2 comes before 7 though 7 was noted first.
  for (const auto& [number, noted] : passedOver.bases())
    numbers.push_back(noted.number);
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 7}));
  EXPECT_EQ(passedOver.bases().at(7).reason, PassOverReason::kNotRegularFile);
  // Passed over when counted, listed after all: it is in the list.
  passedOver.listed(2);
  // Base 5 was never noted; erasing an absent key changes nothing, so only 7 is left.
  passedOver.listed(5);
  EXPECT_EQ(passedOver.bases().size(), 1u);
  EXPECT_EQ(passedOver.bases().count(7), 1u);
}

TEST(PassedOverBases, SayWhyTheDirectoryFileDidNotOpen) {
  struct ReasonCase {
    const char* name;
    std::string fileName;  // the base's, after the data path "data/"
    PassOverReason reason;
  };
  // In "FILE\\GONE" the folder part is data/FILE, a regular file, so nothing can lie below it and
  // the reason is kMissing, not kNotRegularFile.
  const ReasonCase cases[] = {
      {"missing", "GONE", PassOverReason::kMissing},
      {"a folder where the file should be", "FOLDER", PassOverReason::kNotRegularFile},
      {"a folder on the way that is a file", "FILE\\GONE", PassOverReason::kMissing},
      {"found by letter case, then a folder", "folder", PassOverReason::kNotRegularFile},
  };
  for (const ReasonCase& c : cases) {
    testing::MemoryFileSystem files;
    files.makeFolder("data/FOLDER.dir");
    files.writeFile("data/FILE.dir", "");
    files.writeFile("data/FILE", "");
    FixedSteadyClock steadyClock;
    BoardNames names(files, {}, steadyClock);
    FileBaseRecord record;
    record.name.assign(
        "\x03"
        "4Name");
    record.fileName.assign(c.fileName);
    int error = 0;
    ASSERT_EQ(openDirectoryFile(names, "data/", record, error), nullptr) << c.name;
    // The reason is defined only for failures that passesBaseOver accepts, so this must hold
    // before passedOverBase is called.
    ASSERT_TRUE(passesBaseOver(error)) << c.name;
    const PassedOverBase noted =
        passedOverBase(names, 4, record, "data/" + c.fileName + ".dir", error);
    EXPECT_EQ(noted.reason, c.reason) << c.name;
    EXPECT_EQ(noted.number, 4) << c.name;
    // Byte 3 and the "4" after it are dropped as a colour code.
    EXPECT_EQ(noted.name, "Name") << c.name;
    EXPECT_EQ(noted.directoryName, "data/" + c.fileName + ".dir") << c.name;
  }
}

}  // namespace
}  // namespace veldir
