/*
 * Tests the JSON pieces in two ways: against exact expected text, and with jsonSyntaxError, which
 * returns an empty string for valid JSON. The checker has a test of its own, since the others rely
 * on its answers. The drive test also runs the text report, so both reports are held to the same
 * summary.
 */
#include "explain/json_report.h"

#include <gtest/gtest.h>

#include <string>

#include "explain/text_report.h"
#include "support/json_syntax.h"

namespace veldir {
namespace {

using testing::jsonSyntaxError;

TEST(JsonString, ShowsGlyphsAndEscapesWhatJsonRequires) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The explicit length keeps the byte 0 in "a\0b", where a plain literal would end at it; it is
  // shown as a blank. Line feed, carriage return and escape come out as glyphs, not as JSON
  // escapes.
  const Case cases[] = {
      {"", "\"\""},
      {"S50|S99", "\"S50|S99\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\BBS\\", "\"C:\\\\BBS\\\\\""},
      {std::string("\x01\x82\x7F", 3), "\"\u263A\u00E9\u2302\""},
      {std::string("a\0b", 3), "\"a b\""},
      {"\x0A\x0D\x1B", "\"\u25D9\u266A\u2190\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jsonString(c.bytes), c.expected) << c.bytes;
}

TEST(JsonString, EveryByteMakesAValidString) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  EXPECT_EQ(jsonSyntaxError(jsonString(all)), "");
  // Each byte is also tried alone, so that a failure names the byte.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(jsonSyntaxError(jsonString(std::string(1, static_cast<char>(b)))), "") << b;
  }
}

TEST(JsonSyntax, TellsValidFromInvalid) {
  for (const char* valid : {"{}", "[]", "{\"a\":[1,-2.5e3,true,false,null,\"x\\u00e9\"]}",
                            " \n{\"a\" : {\"b\":[]}}\n"}) {
    EXPECT_EQ(jsonSyntaxError(valid), "") << valid;
  }
  // Among these are a trailing comma, a raw control character, an unknown escape, a leading zero
  // and text after the end.
  for (const char* invalid : {"", "{", "{\"a\":1,}", "[1 2]", "\"\x01\"", "\"\\q\"", "01",
                              "{\"a\":1}}", "{a:1}", "[tru]"}) {
    EXPECT_NE(jsonSyntaxError(invalid), "") << invalid;
  }
}

TEST(DriveReport, SaysWhichDriveTheDataPathNamesAndWhatStandsForIt) {
  DriveFolders drives;
  drives.set('C', "/srv/dos/c");
  drives.setMachineDrive('e');  // as on Windows, where no variable is set
  drives.setMachineDrive('F');
  drives.set('F', "/srv/f");  // a variable's folder takes the machine's drive's place
  struct Case {
    const char* dataPath;
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {"data/", "Drive: none (the data path \"data/\" names no drive)\n", "\"drive\":null,"},
      {"c:\\BBS\\", "Drive C: \"/srv/dos/c\" (VELDIR_DRIVE_C)\n",
       "\"drive\":{\"letter\":\"C\",\"variable\":\"VELDIR_DRIVE_C\",\"folder\":\"/srv/dos/c\"},"},
      {"D:\\", "Drive D: the folder \"D:\" beside status.dat (VELDIR_DRIVE_D is not set)\n",
       "\"drive\":{\"letter\":\"D\",\"variable\":\"VELDIR_DRIVE_D\",\"folder\":null},"},
      {"E:\\BBS\\", "Drive E: the machine's drive \"E:\\\" (VELDIR_DRIVE_E is not set)\n",
       "\"drive\":{\"letter\":\"E\",\"variable\":\"VELDIR_DRIVE_E\",\"folder\":\"E:\\\\\","
       "\"machineDrive\":true},"},
      {"F:\\", "Drive F: \"/srv/f\" (VELDIR_DRIVE_F)\n",
       "\"drive\":{\"letter\":\"F\",\"variable\":\"VELDIR_DRIVE_F\",\"folder\":\"/srv/f\"},"},
  };
  for (const Case& c : cases) {
    const DriveSummary drive = summarizeDrive(c.dataPath, drives);
    EXPECT_EQ(textDrive(drive), c.text);
    const std::string json = jsonOpening(ReferenceSummary{}, drive);
    // The expected pieces run through the closing "}," or null, so an unwanted "machineDrive" for
    // F would make the search fail.
    EXPECT_NE(json.find(c.json), std::string::npos) << json;
    // jsonOpening is only a fragment; "{" before it and "]}" after it make a whole document with
    // no bases.
    EXPECT_EQ(veldir::testing::jsonSyntaxError("{" + json + "]}"), "") << json;
  }
}

}  // namespace
}  // namespace veldir
