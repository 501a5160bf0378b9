// The real door as a remote caller meets it: started on a pseudo-terminal
// with the line on the standard handles (-B 38400 -P 0), the title screen
// and its Enter prompt, the main screen as a terminal emulator renders it,
// the ways out and their exit codes, and the start-up refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/readable_screen.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;

// These options also stand in for a drop file: started with an empty argument list, the door ends
// at once with a message, as NoDropFileAndNoLocalModeEndsWithTheMessageAndExitCodeZero checks.
const std::vector<std::string> kRemoteCaller = {"-B", "38400", "-P", "0"};

// A small title screen with colours, code page 437 frame characters and a
// 255 byte, all of which must reach the caller unchanged.
const std::string kTitleScreen =
    "\x1b[0;1;33m\xC9\xCD\xCD Dinoro \xCD\xCD\xBB\x1b[0m\r\n"
    "\x1b[36mRestaurants near you \xFF\xB1\x1b[0m\r\n";

// Moves to row 23, column 72 and writes seven spaces, exactly the width of "[ENTER]", so the
// prompt is wiped before the next screen is drawn.
constexpr char kPromptBlanked[] = "\x1b[23;72H       ";
// GoogleTest builds a new fixture and runs SetUp for each test, so a test may overwrite or delete
// these files without affecting the next one.
class DoorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("dnr.ans", kTitleScreen);
    folder.Write("help.ans", "\x1b[1;35mHelp for callers\x1b[0m\r\n");
    // Two restaurants here are why row 4 of the main screen is expected to show a count of 2.
    folder.WriteMaster(
        {test_support::MakeRestaurant("Pizza Palace", 1), test_support::MakeRestaurant("Steak House", 2)});
    // The node is 1 (no TASK, no -N): something left in its work directory
    // by an earlier run is what the exit hook must clear away.
    folder.MakeDirectory("temp/1");
    folder.Write("temp/1/leftover.ans", "from an earlier caller");
  }

  // Starts the door as a remote caller, answers the title screen's prompt
  // and waits until the main screen has been sent in full.
  std::unique_ptr<DoorProcess> StartAtMainScreen() {
    auto door = std::make_unique<DoorProcess>(folder.path(), kRemoteCaller);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one. A failed wait is therefore recorded, and the test still gets its
    // door.
    EXPECT_TRUE(door->WaitForBytes(kEnterPrompt));
    EXPECT_TRUE(door->Press("\r", kMainScreenEnd));
    return door;
  }

  // As a fixture member it outlives the DoorProcess objects, which are locals of the test bodies
  // and run inside this folder.
  DoorFolder folder;
};

TEST_F(DoorSessionTest, TitleScreenIsSentUnchangedThenThePrompt) {
  DoorProcess door(folder.path(), kRemoteCaller);
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  // The file left grey on black in effect, so bright white needs only "1".
  EXPECT_EQ(door.Output(), "\f" + kTitleScreen + "\x1b[23;72H\x1b[1m[ENTER]");
  // The comparison is in code page 437 bytes, one per column: 3 frame bytes, 8 for " Dinoro " with
  // its blanks, and 3 frame bytes make 14.
  EXPECT_EQ(door.RowText(1).substr(0, 14), "\xC9\xCD\xCD Dinoro \xCD\xCD\xBB");
  // A colour attribute holds the foreground in its low four bits: SGR 33 gives 6 and bold adds 8,
  // hence 0x0E. On row 2, SGR 36 without bold gives 3.
  EXPECT_EQ(door.At(1, 1).attribute, 0x0E);
  EXPECT_EQ(door.RowText(2).substr(0, 23), "Restaurants near you \xFF\xB1");
  EXPECT_EQ(door.At(2, 1).attribute, 0x03);
  // Columns count from 1 but string offsets from 0, so column 72 is offset 71.
  EXPECT_EQ(door.RowText(23).substr(71, 7), kEnterPrompt);
  EXPECT_EQ(door.At(23, 72).attribute, 0x0F);
}

TEST_F(DoorSessionTest, ATitleScreensSauceRecordNeverReachesTheCaller) {
  std::string record = "SAUCE00Dinoro title";
  // A SAUCE record is 128 bytes long, with the number of comment lines at offset 104. One line
  // makes the comment block 5 + 64 = 69 bytes, so with the Ctrl-Z the door must hold back 1 + 69 +
  // 128 = 198 bytes.
  record.resize(128, ' ');
  record[104] = 1;  // one comment line
  const std::string comment = "COMNT" + std::string(64, 'c');
  // The second case pins down that Ctrl-Z alone cuts nothing off: without a record behind it, the
  // byte and the tail are sent like the rest of the file.
  const struct {
    const char* name;
    std::string file;
    std::string sent;
  } cases[] = {
      {"a SAUCE record and its comment block", kTitleScreen + "\x1a" + comment + record, kTitleScreen},
      {"a Ctrl-Z and no record", kTitleScreen + "\x1a" + "tail\r\n", kTitleScreen + "\x1a" + "tail\r\n"},
      {"neither", kTitleScreen, kTitleScreen},
  };
  for (const auto& c : cases) {
    folder.Write("dnr.ans", c.file);
    DoorProcess door(folder.path(), kRemoteCaller);
    ASSERT_TRUE(door.WaitForBytes(kEnterPrompt)) << c.name;
    // The extra 1 is for the form feed sent ahead of the file. Only the start is compared because
    // the Enter prompt follows.
    EXPECT_EQ(door.Output().substr(0, c.sent.size() + 1), "\f" + c.sent) << c.name;
    EXPECT_EQ(door.Output().find("SAUCE00"), std::string::npos) << c.name;
    EXPECT_EQ(door.RowText(3).find("Dinoro title"), std::string::npos) << c.name;
  }
}

TEST_F(DoorSessionTest, MissingTitleScreenShowsOnlyThePrompt) {
  std::remove(folder.Path("dnr.ans").c_str());
  DoorProcess door(folder.path(), kRemoteCaller);
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  // With no title file to leave a known colour in effect, the prompt sets its full colour, reset
  // included, where TitleScreenIsSentUnchangedThenThePrompt expects the bare "1".
  EXPECT_EQ(door.Output(), "\f\x1b[23;72H\x1b[0;1;37;40m[ENTER]");
}

TEST_F(DoorSessionTest, EnterLeadsToTheMainScreenAndOtherKeysSendNothing) {
  DoorProcess door(folder.path(), kRemoteCaller);
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  // Taken before any key is sent, so the later wait and comparison skip the title screen's bytes
  // and a stray answer to an ignored key would show up in them.
  size_t mark = door.Mark();
  // Keys that are not Enter are ignored without a byte: the answer to the
  // Enter that follows them is the first thing the door sends.
  door.Send("x");
  door.Send("\x1b[A");
  door.Send("\r");
  ASSERT_TRUE(door.WaitForBytes(kMainScreenEnd, mark));
  const std::string sent = door.OutputSince(mark);
  // 6 + 27 + 6 = 39 columns, drawn from column 23. The gap starts at column 29, so the name
  // written afterwards at column 30 leaves one blank after the left dashes.
  const std::string rule = std::string(6, '\xC4') + std::string(27, ' ') + std::string(6, '\xC4');
  // The order matters as much as the bytes: prompt wiped, screen cleared, rule, name over the
  // rule's gap, then the first box. Its top edge is 1 + 77 + 1 = 79 columns, which leaves column
  // 80 free.
  const std::string first_steps = std::string(kPromptBlanked) + "\f\x1b[0;1;37;40m" + "\x1b[0;33;40m\x1b[1;23H" + rule +
                                  "\x1b[1;36m\x1b[1;30HDinoro" + "\x1b[0;34;40m\x1b[3;1H\xDA" +
                                  std::string(77, '\xC4') + "\xBF\x1b[4;1H\xB3";
  EXPECT_EQ(sent.substr(0, first_steps.size()), first_steps);
  EXPECT_EQ(sent.substr(sent.size() - std::string(kMainScreenEnd).size()), kMainScreenEnd);

  // Each text is a full 80-column row, with the frame characters turned into plain "+", "-" and
  // "|" by ReadableRow, so blanks at the end count too.
  const struct {
    int row;
    const char* text;
  } rows[] = {
      {1, "                      ------ Dinoro                    ------                   "},
      {2, "                                                                                "},
      {3, "+- Current Information -------------------------------------------------------+ "},
      {4, "| Number of Restaurants in BBS Data File:  2                                  | "},
      {9, "   |(R)edraw Screen                      |        +- View Current: ----+        "},
      {14, "   |(O)Download Offline Packet Viewer    |        |(5)Host Data File   |        "},
      {16, "   +-------------------------------------+               [H] Help               "},
      {19, "| Dress:                  Seating Size:          |Dine in  Carry out  Delivery| "},
      {21, "+-----------------------------------------------------------------------------+ "},
      {22, "  Dinoro  Your guide to dining out  -  Release 0896                             "},
      {23, "                                                                                "},
  };
  for (const auto& row : rows)
    EXPECT_EQ(test_support::ReadableRow(door.RowText(row.row)), row.text) << "row " << row.row;

  // The high digit is the background and the low one the foreground: 0x4F is bright white on red,
  // 0x0D bright magenta on black.
  const struct {
    const char* place;
    int row;
    int column;
    uint8_t attribute;
  } colours[] = {
      {"title rule", 1, 23, 0x06},     {"product name", 1, 30, 0x0B}, {"box corner", 3, 1, 0x01},
      {"box title", 3, 3, 0x0E},       {"label", 4, 3, 0x07},         {"count", 4, 44, 0x0F},
      {"stats divider", 19, 50, 0x01}, {"menu key", 9, 6, 0x0D},      {"file key", 14, 53, 0x0D},
      {"item text", 9, 7, 0x07},       {"legend", 18, 52, 0x08},      {"banner start", 22, 1, 0x4F},
      {"banner name", 22, 3, 0x4F},    {"banner end", 22, 79, 0x4F},  {"hint bracket", 16, 58, 0x08},
      {"hint key", 16, 59, 0x0F},      {"hint word", 16, 62, 0x0A},
  };
  for (const auto& colour : colours)
    EXPECT_EQ(door.At(colour.row, colour.column).attribute, colour.attribute) << colour.place;
  // 0x70 keeps just the background bits; the banner's 0x4F would give 0x40 here. The banner stops
  // at column 79.
  EXPECT_EQ(door.At(22, 80).attribute & 0x70, 0) << "nothing red behind the banner";
  // "[H] Help" takes columns 58 to 65 of row 16, so the cursor rests right behind it at column 66.
  EXPECT_EQ(door.CursorRow(), 16);
  EXPECT_EQ(door.CursorColumn(), 66);
}

TEST_F(DoorSessionTest, QuitInEitherCaseReturnsToTheBbsWithErrorlevelZero) {
  for (const char* quit : {"q", "Q"}) {
    // The first pass's exit hook removes the file SetUp wrote, so it is put back for the second
    // key to prove the same thing.
    folder.Write("temp/1/leftover.ans", "from an earlier caller");
    std::unique_ptr<DoorProcess> door = StartAtMainScreen();
    EXPECT_FALSE(door->LineInCanonicalMode()) << "the door puts its line raw";
    size_t mark = door->Mark();
    // Keys off the menu, arrows and a function key among them, send nothing.
    door->Send("xZ0!\x7f \x1b[A\x1bOP\x1b[15~");
    door->Send(quit);
    EXPECT_EQ(door->WaitForExit(), 0) << quit;
    // Comparing everything since the mark also proves that the ignored keys drew no answer. The 32
    // visible characters start at column 66, so 15 fit on row 16 and 17 wrap.
    EXPECT_EQ(door->OutputSince(mark), "Returning to BBS, please wait...\n\r") << quit;
    // Written at the cursor behind the Help hint, it runs on into row 17.
    EXPECT_EQ(door->RowText(16).substr(65) + door->RowText(17).substr(0, 17), "Returning to BBS, please wait...");
    EXPECT_TRUE(door->LineInCanonicalMode()) << "the terminal is handed back as it was found";
    EXPECT_FALSE(folder.Exists("temp/1/leftover.ans")) << "the exit hook empties the work directory";
    EXPECT_TRUE(folder.Exists("temp/1"));
  }
}

TEST_F(DoorSessionTest, CallerHangingUpEndsTheDoorWithErrorlevelOneAfterTheExitHook) {
  std::unique_ptr<DoorProcess> door = StartAtMainScreen();
  // The file is still there once the main screen is up, so its absence later is the work of the
  // exit and not of the start.
  ASSERT_TRUE(folder.Exists("temp/1/leftover.ans"));
  door->CloseLine();
  EXPECT_EQ(door->WaitForExit(), 1);
  EXPECT_FALSE(folder.Exists("temp/1/leftover.ans"));
}

TEST_F(DoorSessionTest, HelpOptionPrintsTheOptionsAndEndsWithExitCodeOne) {
  DoorProcess door(folder.path(), {"-?"});
  EXPECT_EQ(door.WaitForExit(), 1);
  const std::string& out = door.Output();
  // Printed before the line is taken over, through the host's newline translation.
  EXPECT_EQ(out.substr(0, 76), "AVALIABLE COMMAND LINE OPTIONS (Some can be overriden by config/drop file)\r\n");
  const std::string last = " -?, -H or -HELP  - Displays command-line help and exits.\r\n";
  // Guards the subtraction below: with shorter output the unsigned difference would wrap round and
  // substr would throw.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  size_t lines = 0;
  // Stepping on by 2 passes the pair just found, so each line end counts once.
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 23u);
  EXPECT_EQ(out.find('\f'), std::string::npos) << "the door's screens never appear";
  EXPECT_TRUE(folder.Exists("temp/1/leftover.ans")) << "the door never started";
}

TEST_F(DoorSessionTest, NoDropFileAndNoLocalModeEndsWithTheMessageAndExitCodeZero) {
  DoorProcess door(folder.path(), {});
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Output(),
            "Dinoro: Unable to read door information (drop) file.\r\n"
            "Use the -HELP command line option for help, or -LOCAL for local mode.\r\n");
}

TEST_F(DoorSessionTest, ADropPathTooLongEndsWithItsMessageAndExitCodeZero) {
  // The path is 5 + 60 + 9 = 74 characters, over the limit of 59 named in the message.
  DoorProcess door(folder.path(), {"-D", "/bbs/" + std::string(60, 'n') + "/DOOR.SYS"});
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Output(),
            "Dinoro: The drop file path given with -D is longer than 59 characters.\r\n"
            "Use the -HELP command line option for help, or -LOCAL for local mode.\r\n");
}

TEST_F(DoorSessionTest, ADropPathTooLongWithThePortAndTheSpeedGivenStartsWithoutADropFileAndLogsIt) {
  const std::string path = "/bbs/" + std::string(60, 'n') + "/DOOR.SYS";
  DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-D", path, "-USERNAME", "Jo", "Doe"});
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  // Both keys go out together, without waiting for the main screen: Enter answers the prompt and
  // the Q typed ahead must still quit.
  door.Send("\rQ");
  EXPECT_EQ(door.WaitForExit(), 0);
  const std::vector<std::string> events = folder.LoggedEvents();
  ASSERT_FALSE(events.empty());
  // The problem is logged ahead of the start line, which then reports "drop file none". The two
  // words after -USERNAME come out as one name, "Jo Doe".
  EXPECT_EQ(events[0],
            "problem: The drop file path given with -D is longer than 59 characters. Started without it: " + path);
  EXPECT_EQ(
      events[1],
      "start caller \"Jo Doe\" line standard handles terminal CP437 clear form-feed escape-control off drop file none");
}

TEST_F(DoorSessionTest, ADoorDirectoryThatCannotBeEnteredEndsWithItsMessageAndExitCodeOne) {
  const std::string missing = folder.Path("no-such-directory");
  DoorProcess door(folder.path(), {"-L", "-USERNAME", "Jane", "-DOORDIR", missing});
  EXPECT_EQ(door.WaitForExit(), 1);
  const std::string problem = "Cannot enter the door directory " + missing + ": No such file or directory.";
  EXPECT_EQ(door.Output(),
            "Dinoro: " + problem + "\r\nUse the -HELP command line option for help, or -LOCAL for local mode.\r\n");
  // Logged where the door was started, there being no door directory.
  EXPECT_NE(test_support::ReadFile(folder.Path("dinoro.log")).find("problem: " + problem + "\n"), std::string::npos);
}

TEST_F(DoorSessionTest, ADoorDirectoryWithoutRestaurantsIsReportedAndTheDoorRunsWithNone) {
  // Started where master.dat is, pointed at a node directory without one.
  folder.MakeDirectory("node1");
  // The messages are expected to name the directory with symbolic links resolved. canonical fails
  // on a path that does not exist, so the directory has to be made first.
  const std::string node = std::filesystem::canonical(folder.Path("node1")).string();
  DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-DOORDIR", node});
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  const std::string problem = "master.dat in " + node + " missing or empty: no restaurants";
  // Finding the text at offset 0 means the warning comes before the first screen; what follows it
  // is left unchecked.
  EXPECT_EQ(door.Output().find("Dinoro: " + problem +
                               ". Start the door in its directory, or name it with -DOORDIR or DINORO_DIRECTORY.\n"),
            0u)
      << door.Output();
  // This log lies in the directory named by -DOORDIR, not where the door was started, because that
  // directory could be entered.
  EXPECT_NE(test_support::ReadFile(folder.Path("node1/dinoro.log")).find("problem: " + problem + "\n"),
            std::string::npos);
  door.Send("\r");
  // The zero shows that the master.dat in the starting folder, with its two restaurants, was not
  // used.
  EXPECT_TRUE(door.WaitForText("Number of Restaurants in BBS Data File:  0 "));
}

}  // namespace
