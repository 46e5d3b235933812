/*
 * Runs start-up on a real scratch folder with a fixed clock and no screen, then checks the Run it
 * leaves and the bytes of the list file. StartUp holds that setting; its parse method calls
 * parseCommandLine and closes the returned list file before a test reads the folder. Two
 * table-driven suites cover the options that shape the reference user and the prefiles copied into
 * the list. The remaining tests cover list files that are refused or can't be created, names past
 * 255 characters, and a watched run, which calls parseCommandLine itself because it gets no list
 * file back.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/access.h"
#include "driver/reference_user.h"
#include "replacement/list_file_replacement.h"
#include "screen/console.h"
#include "support/recording_run_observer.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// A run context on the machine's files in a scratch folder, a fixed date and no screen.
struct StartUp {
  explicit StartUp(const ScratchDirectory& folder, CalendarDate date = {2024, 6, 15, 6})
      : clock(date, {10, 30, 0, 0}), files(folder.path()) {
    replaceListFilesIn(files);
  }

  // Suits unwatched runs only: a watched run gets a null list file, and close() would be called on
  // it. Tests that expect a FatalError or need the returned pointer call parseCommandLine
  // directly. Anything set on run.status, such as dataPath, must be set before this call, which
  // forms the data file names.
  veldir::Run& parse(const std::vector<std::string>& arguments) {
    parseCommandLine(run, arguments)->close();
    return run;
  }

  NoOutput output;
  Console console{output};
  FixedClock clock;
  FixedSteadyClock steadyClock;
  MachineFileSystem files;
  MachineListFileProbe listFileProbe{files};
  // Must stay the last member: members are initialised in the order of their declaration, and the
  // Platform is built from the console, clocks, file system and probe above.
  veldir::Run run{Platform{console, clock, steadyClock, files, listFileProbe}};
};

// Walks the 32 characters from "@" to "_" in code order, so the text is sorted however the options
// were given: -aABZ followed by -a_@ reads back as "@ABZ_".
std::string arFlagText(const UserRecord& user) {
  std::string flags;
  for (unsigned char c = '@'; c <= '_'; ++c) {
    if (user.hasArFlag(c)) flags += static_cast<char>(c);
  }
  return flags;
}

// The arguments that follow LIST.TXT and what they must leave behind. With no options the expected
// values are SL 50, DSL 50, no flags, a birth date for age 20 and extended descriptions on.
struct UserCase {
  std::vector<std::string> arguments;
  int sl;
  int dsl;
  std::string arFlags;
  std::string birthDate;
  bool extended;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of UserCase.
void PrintTo(const UserCase& c, std::ostream* os) {
  for (const auto& a : c.arguments)
    *os << a << " ";
}

class ReferenceUserTest : public ::testing::TestWithParam<UserCase> {};

TEST_P(ReferenceUserTest, OptionsGiveTheReferenceUser) {
  ScratchDirectory folder;
  StartUp startUp(folder);
  std::vector<std::string> arguments = {"LIST.TXT"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // The veldir:: is needed in test bodies: GoogleTest's Test class has a member function called
  // Run, which would hide the type's name.
  const veldir::Run& run = startUp.parse(arguments);
  const UserRecord& user = run.referenceUser;
  EXPECT_EQ(user.sl, GetParam().sl);
  EXPECT_EQ(user.dsl, GetParam().dsl);
  EXPECT_EQ(arFlagText(user), GetParam().arFlags);
  EXPECT_EQ(user.birthDate.str(), GetParam().birthDate);
  EXPECT_EQ(run.showExtendedDescriptions, GetParam().extended);
  // From here on the expected values are the same for every row: none of the options in the table
  // may touch these fields.
  EXPECT_EQ(user.sex, 'M');
  EXPECT_EQ(user.points, 0);
  EXPECT_EQ(run.caller.connectionSpeed.str(), "2400");
  EXPECT_EQ(user.letterFlags, (std::array<std::uint8_t, 3>{}));
}

// What -a! gives: "@" and the letters, 27 flags. The other five that arFlagText looks at, "[" to
// "_", stay off.
const std::string kAllFlags = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A later option of the same letter wins for DSL (-d7 then -D9 gives 9), while -a adds to the
// flags already set. SL keeps only the low byte of the number: 300 - 256 = 44, and -1 becomes 255.
// The birth year is the two-digit year less the age, in two characters: 24 - 20 gives "04", 24 -
// 30 gives "-6", and 24 - 40 = -16 shows as "16". Lower-case flag letters set nothing, and a
// missing number counts as 0.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReferenceUserTest,
    ::testing::Values(UserCase{{}, 50, 50, "", "06/15/04", true},
                      UserCase{{"-S30"}, 30, 50, "", "06/15/04", true},
                      UserCase{{"/s30"}, 30, 50, "", "06/15/04", true},
                      UserCase{{"-d7", "-D9"}, 50, 9, "", "06/15/04", true},
                      UserCase{{"-a!"}, 50, 50, kAllFlags, "06/15/04", true},
                      UserCase{{"-aABZ", "-a_@"}, 50, 50, "@ABZ_", "06/15/04", true},
                      UserCase{{"-aabz"}, 50, 50, "", "06/15/04", true},
                      UserCase{{"-a"}, 50, 50, "", "06/15/04", true},
                      UserCase{{"-s300"}, 44, 50, "", "06/15/04", true},
                      UserCase{{"-s-1"}, 255, 50, "", "06/15/04", true},
                      UserCase{{"-s"}, 0, 50, "", "06/15/04", true},
                      UserCase{{"-o30"}, 50, 50, "", "06/15/-6", true},
                      UserCase{{"-o40"}, 50, 50, "", "06/15/16", true},
                      UserCase{{"-o"}, 50, 50, "", "06/15/24", true},
                      UserCase{{"-V"}, 50, 50, "", "06/15/04", false},
                      UserCase{{"-u5", "-n", "-r", "-x"}, 50, 50, "", "06/15/04", true},
                      UserCase{{"/a!"}, 50, 50, kAllFlags, "06/15/04", true},
                      UserCase{{"/V"}, 50, 50, "", "06/15/04", false},
                      UserCase{{"/home"}, 50, 50, "", "06/15/04", true}));

TEST(CommandLine, AnArgumentLedByASlashIsAnOptionUnlessItHoldsAnotherSlash) {
  // "/" leads every full path here: /srv/bbs/header.txt read as the option "s" would lower the
  // reference user's SL to 0.
  const std::pair<const char*, bool> cases[] = {
      {"/s30", true},
      {"/V", true},
      {"/a!", true},
      {"/home", true},
      {"-s30", true},
      {"-/x", true},
      {"/srv/x/h.txt", false},
      {"/home/pre.txt", false},
      {"/s30/", false},
      {"//", false},
      {"/", false},
      {"-", false},
      {"header.txt", false},
      {"", false},
  };
  // "-/x" is an option because the rule on a second "/" applies only to arguments led by "/"; "-"
  // and "/" alone fall short of two characters.
  for (const auto& [argument, option] : cases)
    EXPECT_EQ(isOption(argument), option) << argument;
}

TEST(CommandLine, AFullPathAfterTheListFileIsCopiedAsAPrefile) {
  ScratchDirectory folder;
  folder.writeFile("srv/s30/h.txt", "header\r\n");
  const std::string fullPath = folder.path("srv/s30/h.txt");
  // The case rests on the scratch folder having a full path; without the leading "/" the argument
  // could not be mistaken for an option.
  ASSERT_EQ(fullPath.front(), '/');
  StartUp startUp(folder);
  const veldir::Run& run = startUp.parse({"LIST.TXT", fullPath});
  EXPECT_EQ(folder.readFile("LIST.TXT"), "header\r\n");
  EXPECT_EQ(run.referenceUser.sl, 50);
}

TEST(ReferenceUser, BirthDateForAgeIn1989) {
  FixedClock clock({1989, 6, 15, 4}, {});
  // 89 - 20 = 69, and 89 - 95 = -6, so an age beyond the two-digit year gives a negative year here
  // as well.
  EXPECT_EQ(birthDateForAge(20, clock).str(), "06/15/69");
  EXPECT_EQ(birthDateForAge(95, clock).str(), "06/15/-6");
}

// The birth date for -o40 reads "06/15/16", from which 40 can't be worked out again, so the access
// test has to use the age as given: A40 passes and A41 fails.
TEST(ReferenceUser, KeepsTheAgeItWasGivenForTheAgeTest) {
  ScratchDirectory folder;
  StartUp startUp(folder);
  const veldir::Run& run = startUp.parse({"LIST.TXT", "-o40"});
  const AccessContext context{run.caller, startUp.clock};
  EXPECT_TRUE(evaluateAccess(run.referenceUser, 0, Text("A18"), context));
  EXPECT_TRUE(evaluateAccess(run.referenceUser, 0, Text("A40"), context));
  EXPECT_FALSE(evaluateAccess(run.referenceUser, 0, Text("A41"), context));
}

// Although -v is an option in any later place, here it becomes a file of that name and extended
// descriptions stay on.
TEST(CommandLine, TheFirstArgumentIsAlwaysTheListFile) {
  ScratchDirectory folder;
  StartUp startUp(folder);
  const veldir::Run& run = startUp.parse({"-v"});
  EXPECT_TRUE(run.showExtendedDescriptions);
  EXPECT_TRUE(folder.exists("-v"));
}

TEST(CommandLine, FormsTheDataFileNamesFromTheDataPath) {
  ScratchDirectory folder;
  StartUp startUp(folder);
  // No separator is put between the path and the file name, so a dataPath must bring its own:
  // "C:\BBS" gives "C:\BBSuploads.dat".
  startUp.run.status.dataPath = LineText("C:\\BBS");
  const veldir::Run& run = startUp.parse({"LIST.TXT"});
  EXPECT_EQ(run.uploadsName, "C:\\BBSuploads.dat");
  EXPECT_EQ(run.verboseName, "C:\\BBSverbose.dat");
  EXPECT_EQ(run.userListName, "C:\\BBSuser.lst");
}

struct PrefileCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
  std::vector<std::string> arguments;
  // The exact bytes expected in LIST.TXT after it is closed.
  std::string listFile;
};

void PrintTo(const PrefileCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefileTest : public ::testing::TestWithParam<PrefileCase> {};

TEST_P(PrefileTest, CopiesPrefilesToTheTopOfTheListFile) {
  ScratchDirectory folder;
  for (const auto& [name, bytes] : GetParam().files)
    folder.writeFile(name, bytes);
  StartUp startUp(folder);
  std::vector<std::string> arguments = {"LIST.TXT"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  startUp.parse(arguments);
  EXPECT_EQ(folder.readFile("LIST.TXT"), GetParam().listFile);
}

const std::string kLong(300, 'L');

// A line ends at a carriage return, with or without a line feed, and is written with both. A line
// feed alone ends nothing, so "lineFeedsOnly" is a single line, cut to 255 characters: the four of
// "a\nb\n" and 251 of the L's. What is cut off is dropped, not carried to the next line. Ctrl-Z
// ends the file but keeps the text before it. An empty prefile still gives one empty line, a
// missing one nothing. The names become test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Prefiles, PrefileTest,
    ::testing::Values(PrefileCase{"missing", {}, {"nothere.txt"}, ""},
                      PrefileCase{"empty", {{"e.txt", ""}}, {"e.txt"}, "\r\n"},
                      PrefileCase{
                          "crlf", {{"a.txt", "one\r\ntwo\r\n"}}, {"a.txt"}, "one\r\ntwo\r\n"},
                      PrefileCase{"bareCr", {{"a.txt", "one\rtwo"}}, {"a.txt"}, "one\r\ntwo\r\n"},
                      PrefileCase{"lineFeedsOnly",
                                  {{"u.txt", "a\nb\n" + kLong}},
                                  {"u.txt"},
                                  ("a\nb\n" + kLong).substr(0, 255) + "\r\n"},
                      PrefileCase{"longLine",
                                  {{"l.txt", kLong + "\r\nnext\r\n"}},
                                  {"l.txt"},
                                  kLong.substr(0, 255) + "\r\nnext\r\n"},
                      PrefileCase{"ctrlZ",
                                  {{"z.txt", "kept\r\nalso\x1Agone\r\nnever\r\n"}},
                                  {"z.txt"},
                                  "kept\r\nalso\r\n"},
                      PrefileCase{"twoInOrder",
                                  {{"1.txt", "first\r\n"}, {"2.txt", "second"}},
                                  {"2.txt", "-s10", "1.txt"},
                                  "second\r\nfirst\r\n"},
                      PrefileCase{"dashAlone", {{"-", "dash\r\n"}}, {"-"}, "dash\r\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CommandLine, OpensEveryNameInFull) {
  ScratchDirectory folder;
  std::string deep;
  // Ten names of 8 characters and twenty of 9, slashes included, make 260, so every name below is
  // longer than the 255 an option argument is held to.
  for (int i = 0; i < 30; ++i)
    deep += "folder" + std::to_string(i) + "/";
  folder.writeFile(deep + "pre.txt", "from deep down\r\n");
  const std::string listName = deep + "LIST.TXT";
  ASSERT_GT(listName.size(), 255u);
  StartUp startUp(folder);
  startUp.parse({listName, deep + "pre.txt"});
  EXPECT_EQ(folder.readFile(listName), "from deep down\r\n");
  EXPECT_FALSE(folder.exists(listName.substr(0, 255)));
}

TEST(CommandLine, ListFileThatCannotBeCreatedIsFatal) {
  ScratchDirectory folder;
  // Writing a file inside it makes "adir" a folder, which can't be opened as a list file;
  // "nofolder" is never made.
  folder.writeFile("adir/x", "");
  for (const std::string name : {"adir", "nofolder/LIST.TXT"}) {
    StartUp startUp(folder);
    try {
      parseCommandLine(startUp.run, {name});
      ADD_FAILURE() << name << " was created";
    } catch (const FatalError& fatal) {
      EXPECT_EQ(fatal.message(), "Unable to open output file \"" + name + "\"");
    }
  }
}

TEST(CommandLine, NeverReplacesAFileTheRunReads) {
  ScratchDirectory folder;
  const std::string status(5666, '\0');
  folder.writeFile("status.dat", status);
  folder.writeFile("data/uploads.dat", "uploads");
  folder.writeFile("data/General.DIR", "directory");
  folder.writeFile("pre.txt", "prefile");
  // Reaches the status file under another name, so comparing names alone would not protect it.
  std::filesystem::create_symlink("status.dat", folder.path("link.txt"));
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"status.dat", status},
      {"data/uploads.dat", "uploads"},
      {"pre.txt", "prefile"},
      {"link.txt", status},
  };
  for (const auto& [name, bytes] : inputs) {
    StartUp startUp(folder);
    // The closing slash matters: the data file name formed must be "data/uploads.dat" for the
    // guard to know the second input.
    startUp.run.status.dataPath = LineText("data/");
    EXPECT_THROW(parseCommandLine(startUp.run, {name, "pre.txt"}), FatalError) << name;
    // The refusal must come before the file is created, since creating it would already have
    // emptied it.
    EXPECT_EQ(folder.readFile(name), bytes) << name;
  }
}

TEST(CommandLine, AWatchedStartUpCreatesAndCopiesNothingAndGoesOnPastARefusedListFile) {
  struct Case {
    const char* what;
    std::string listFile;
    bool listFileOpens;  // as the observer judges it
    std::vector<std::string> told;
  };
  // No dataPath is set in this test, so the uploads file is plain "uploads.dat" and naming it as
  // the list file meets the guard.
  const std::string refused = "end list file: fatal " + listFileFailureMessage("uploads.dat");
  const Case cases[] = {
      {"a list file that would be made",
       "FILES.TXT",
       true,
       {"list file 0 0", "prefile header.txt", "option -s50", "option -aB"}},
      {"a list file that would not open",
       "FILES.TXT",
       false,
       {"list file 0 0", "end list file: fatal " + listFileFailureMessage("FILES.TXT"),
        "prefile header.txt", "option -s50", "option -aB"}},
      {"a list file the guard refuses",
       "uploads.dat",
       true,
       {"list file 1 0", refused, "prefile header.txt", "option -s50", "option -aB"}},
  };
  for (const Case& c : cases) {
    ScratchDirectory folder;
    folder.writeFile("header.txt", "header\r\n");
    folder.writeFile("uploads.dat", "");
    StartUp start(folder);
    testing::RecordingRunObserver observer;
    observer.listFileOpens = c.listFileOpens;
    // Must be set before parseCommandLine, which acts on it from the list file onwards.
    start.run.observer = &observer;
    const auto list = parseCommandLine(start.run, {c.listFile, "header.txt", "-s50", "-aB"});
    EXPECT_EQ(list, nullptr) << c.what;
    EXPECT_EQ(observer.told, c.told) << c.what;
    // The options are applied all the same; nothing is made.
    EXPECT_EQ(start.run.referenceUser.sl, 50) << c.what;
    // SL 50 is also the starting value, so this flag is what shows that the options took effect.
    EXPECT_EQ(arFlagText(start.run.referenceUser), "B") << c.what;
    EXPECT_EQ(start.run.uploadsName, "uploads.dat") << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder.path("FILES.TXT"))) << c.what;
    EXPECT_EQ(std::filesystem::file_size(folder.path("uploads.dat")), 0u) << c.what;
  }
}

}  // namespace
}  // namespace veldir
