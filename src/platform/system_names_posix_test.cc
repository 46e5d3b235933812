/*
 * Checks how the POSIX half splits a typed name into folder and leaf, and that it compares entry
 * names byte for byte. Each table row pairs a name with its place rendered as text, so one string
 * comparison covers the folder, the leaf and the absent case.
 */
#include "platform/system_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veldir {
namespace {

// "none" cannot be mistaken for a place, whose text has " | " in it even when a part is empty.
std::string shown(const std::optional<SystemPlace>& place) {
  return place ? place->folder + " | " + place->leaf : "none";
}

TEST(SystemNamesPosix, AListFilesNameIsSplitAtItsLastSlashOnly) {
  struct Case {
    const char* name;
    const char* place;  // "folder | leaf", or "none"
  };
  const Case cases[] = {
      {"FILES.TXT", ". | FILES.TXT"},
      {"data/CDROM.dir", "data | CDROM.dir"},
      {"/FILES.TXT", "/ | FILES.TXT"},
      {"/srv/bbs/FILES.TXT", "/srv/bbs | FILES.TXT"},
      // "\", dots and blanks at the end, ":" are bytes of the name.
      {"data\\CDROM.dir", ". | data\\CDROM.dir"},
      {"c:/bbs\\data\\CDROM.dir", "c: | bbs\\data\\CDROM.dir"},
      {"data/CDROM.dir. ", "data | CDROM.dir. "},
      {"data/CDROM.dir:x", "data | CDROM.dir:x"},
      {"data/", "none"},
      {"data/.", "none"},
      {"data/..", "none"},
      {"", "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(systemPlaceOf(c.name)), c.place) << c.name;
  EXPECT_TRUE(sameSystemEntry("CDROM.dir", "CDROM.dir"));
  EXPECT_FALSE(sameSystemEntry("CDROM.dir", "cdrom.dir"));
}

}  // namespace
}  // namespace veldir
