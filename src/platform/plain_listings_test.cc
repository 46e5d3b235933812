/*
 * Checks that a match needs the same folder and both times, and that a ninth note costs the oldest
 * one.
 */
#include "platform/plain_listings.h"

#include <gtest/gtest.h>

namespace veldir {
namespace {

TEST(PlainListings, HoldsAFolderOnlyWhileItsTimesAreThoseOfTheListing) {
  PlainListings listings;
  // Device 1, inode 10; the last check below changes the device alone.
  const FileIdentity data{1, 10};
  EXPECT_FALSE(listings.holds(data, 5, 6));
  listings.note(data, 5, 6);
  EXPECT_TRUE(listings.holds(data, 5, 6));
  EXPECT_FALSE(listings.holds(data, 7, 6)) << "modified since";
  EXPECT_FALSE(listings.holds(data, 5, 7)) << "changed since";
  EXPECT_FALSE(listings.holds(FileIdentity{2, 10}, 5, 6)) << "another folder";
}

TEST(PlainListings, KeepsTheLastEight) {
  PlainListings listings;
  // Nine notes for eight places: inode 1 is dropped, 2 to 9 stay.
  for (std::uint64_t inode = 1; inode <= 9; ++inode)
    listings.note(FileIdentity{1, inode}, 0, 0);
  EXPECT_FALSE(listings.holds(FileIdentity{1, 1}, 0, 0));
  for (std::uint64_t inode = 2; inode <= 9; ++inode) {
    EXPECT_TRUE(listings.holds(FileIdentity{1, inode}, 0, 0)) << inode;
  }
}

}  // namespace
}  // namespace veldir
