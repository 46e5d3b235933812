#pragma once

// The banner (rows 1 to 6 of the screen), written out here once for every test that compares a
// whole screen or transcript.

#include <string>
#include <string_view>
#include <vector>

namespace veldir::testing {

/// The banner's rows as the screen shows them, for a run whose list file is listFile.
inline std::vector<std::string> bannerRows(std::string_view listFile = "FILES.TXT") {
  return {
      "Corvanel File Listing Utility for use with Corvanel v1.8a",
      "Written by Nils Ardo  --  07/26/1989",
      "Call The Wyvern BBS:    (555) 010-1989    2400 baud",
      "",
      "Outputting to \"" + std::string(listFile) + "\"",
      "",
  };
}

/// The banner as the transcript writes it: each row followed by "\n".
inline std::string bannerTranscript(std::string_view listFile = "FILES.TXT") {
  std::string text;
  for (const std::string& row : bannerRows(listFile))
    text += row + "\n";
  return text;
}

}  // namespace veldir::testing
