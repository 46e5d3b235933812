#include "platform/system_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veldir {
namespace {

std::string shown(const std::optional<SystemPlace>& place) {
  return place ? place->folder + " | " + place->leaf : "none";
}

TEST(SystemNamesWindows, AListFilesNameIsSplitAsTheSystemResolvesIt) {
  struct Case {
    const char* name;
    const char* place;  // "folder | leaf", or "none"
  };
  const Case cases[] = {
      {"FILES.TXT", ". | FILES.TXT"},
      {"data\\CDROM.dir", "data | CDROM.dir"},
      {"data/CDROM.dir", "data | CDROM.dir"},
      {".\\data\\CDROM.dir", ".\\data | CDROM.dir"},
      {"C:\\BBS/data\\user.lst", "C:\\BBS/data | user.lst"},
      // A drive's root, and the current folder of a drive.
      {"C:\\FILES.TXT", "C:\\ | FILES.TXT"},
      {"C:FILES.TXT", "C: | FILES.TXT"},
      {"C:data\\FILES.TXT", "C:data | FILES.TXT"},
      {"\\FILES.TXT", "\\ | FILES.TXT"},
      {"\\\\server\\share\\FILES.TXT", "\\\\server\\share | FILES.TXT"},
      // Dots and blanks at the end are dropped; a stream names its file.
      {"data/CDROM.dir.", "data | CDROM.dir"},
      {"data/CDROM.dir ", "data | CDROM.dir"},
      {"data/CDROM.dir. . ", "data | CDROM.dir"},
      {"data/CDROM.dir:list", "data | CDROM.dir"},
      {"data/CDROM.dir.:list", "data | CDROM.dir"},
      {"data/.files", "data | .files"},
      // The "\\?\" form as it stands.
      {"\\\\?\\C:\\BBS\\FILES.TXT.", "\\\\?\\C:\\BBS | FILES.TXT."},
      {"\\\\?\\C:\\FILES.TXT", "\\\\?\\C:\\ | FILES.TXT"},
      {"\\\\?\\C:\\BBS/FILES.TXT", "\\\\?\\C:\\ | BBS/FILES.TXT"},  // "/" is a byte
      // Names that make no entry.
      {"data\\", "none"},
      {"data/", "none"},
      {"data\\..", "none"},
      {"data\\.", "none"},
      {"data\\...", "none"},
      {"data\\ .", "none"},
      {"data\\:list", "none"},
      {"C:", "none"},
      {"C:\\", "none"},
      {"", "none"},
      {"\\\\.\\pipe\\list", "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(systemPlaceOf(c.name)), c.place) << c.name;
}

TEST(SystemNamesWindows, EntryNamesEqualButForLetterCaseAreOneEntry) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"CDROM.dir", "CDROM.dir", true},
      {"CDROM.dir", "cdrom.DIR", true},
      {"\xC3\x84RGER.dir", "\xC3\xA4rger.dir", true},  // "Ä" and "ä"
      {"\xC3\x84RGER.dir", "ARGER.dir", false},
      {"CDROM.dir", "CDROM.dir.", false},  // the place of a name drops the dot, not this
      {"CDROM.dir", "CDROM.di", false},
      {"\xFF", "\xFF", true},  // not UTF-8: equal only as bytes
      {"\xFF", "\xFE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameSystemEntry(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace veldir
