#include "platform/descriptor_reserve.h"

#include <gtest/gtest.h>

namespace veldir {
namespace {

TEST(DescriptorReserveTest, KeepsWhatLeavesTheReserveFreeAndHalfTheFileTable) {
  struct Case {
    unsigned long long soft;
    unsigned long long tableFree;
    std::size_t kept;
  };
  const Case cases[] = {
      {64, 0, 0},                                   // a low limit: nothing kept
      {kDescriptorsLeftFree, 0, 0},                 // the reserve and nothing more
      {1024, 0, 1024 - kDescriptorsLeftFree},       // the usual soft limit
      {1u << 20, 0, kMostFilesKept},                // a raised limit: at most so many
      {1u << 20, 2000, 1000},                       // a nearly full file table: half its room
      {1024, 1u << 30, 1024 - kDescriptorsLeftFree},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filesToKeep(c.soft, c.tableFree), c.kept) << c.soft << " " << c.tableFree;
  }
}

}  // namespace
}  // namespace veldir
