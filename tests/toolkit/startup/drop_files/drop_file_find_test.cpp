// Finding the drop file: per-node names, the candidates' order, the drop
// path as file or directory, the directories searched, the newest-file rule,
// names in any case, and what is not a candidate.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"
#include "toolkit/drop_files/drop_file_find.hpp"

namespace drop_file_test {
namespace {

using toolkit::DropFileKind;
using toolkit::StartupOutcome;

// A DORINFO file whose caller is named by the text given.
std::string Dorinfo(const std::string& caller) {
  // The caller goes into the first-name line and the last-name line stays empty, so UserName
  // becomes a single capitalised word: CEE is read as Cee.
  return Lines({"BBS", "SYS", "OP", "COM1", "2400", "", caller, "", "Here", "1", "10", "30"});
}

// A standard DOOR.SYS of 31 lines for the caller, on the node.
std::string DoorSys(const std::string& caller, int node = 1) {
  // Zeros fill the lines no test looks at. The count of 31 matters, as the search tests expect
  // kDoorSys31; index 3 is the node, 4 the speed and 9 the caller.
  std::vector<std::string> lines(31, "0");
  lines[0] = "COM1:";
  lines[3] = std::to_string(node);
  lines[4] = "2400";
  lines[9] = caller;
  return Lines(lines);
}

// A CHAIN.TXT of 30 lines for the caller.
std::string ChainTxt(const std::string& caller) {
  // Index 2 is the caller and index 19 the speed; the remaining lines only make up the length.
  std::vector<std::string> lines(30, "0");
  lines[2] = caller;
  lines[19] = "2400";
  return Lines(lines);
}

// Nodes 0 to 9 use their digit and 10 to 35 a letter, so 12 is the third letter, C, and 35 is Z.
// From 36 on one character no longer suffices and the name is that of node 1.
TEST(PerNodeDorinfoName, FollowsTheNodeNumber) {
  const struct {
    uint16_t node;
    const char* name;
  } cases[] = {{0, "DORINFO0.DEF"},  {1, "DORINFO1.DEF"},  {9, "DORINFO9.DEF"},
               {10, "DORINFOA.DEF"}, {12, "DORINFOC.DEF"}, {35, "DORINFOZ.DEF"},
               {36, "DORINFO1.DEF"}, {40, "DORINFO1.DEF"}, {65535, "DORINFO1.DEF"}};
  for (const auto& row : cases) {
    // Eight characters, a dot, three more and the terminating zero make exactly 13.
    char name[13];
    toolkit::PerNodeDorinfoName(row.node, name);
    EXPECT_STREQ(name, row.name) << row.node;
  }
}

// When the node's own file is there, DORINFO1.DEF is out of the running, even if 60 seconds newer.
// It is used only when the node has no file or its number has no name of its own.
TEST_F(DropFileTest, PerNodeDorinfoIsPreferredAndSkipsDorinfo1) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    // Null leaves TASK unset; otherwise its node number replaces the one from -N.
    const char* task;
    std::vector<std::pair<const char*, int>> files;  // name, seconds after the start
    const char* caller;
  } cases[] = {
      {"node 12", {"-N", "12"}, nullptr, {{"DORINFOC.DEF", 0}, {"DORINFO1.DEF", 0}}, "Cee"},
      {"node 12, DORINFO1.DEF much newer", {"-N", "12"}, nullptr, {{"DORINFOC.DEF", 0}, {"DORINFO1.DEF", 60}}, "Cee"},
      {"node 40", {"-N", "40"}, nullptr, {{"DORINFOC.DEF", 0}, {"DORINFO1.DEF", 0}}, "One"},
      {"node 2 without its file", {"-N", "2"}, nullptr, {{"DORINFOC.DEF", 0}, {"DORINFO1.DEF", 0}}, "One"},
      {"TASK over the command line", {"-N", "3"}, "12", {{"DORINFOC.DEF", 0}, {"DORINFO3.DEF", 0}}, "Cee"},
      {"no node is node 1", {}, nullptr, {{"DORINFO0.DEF", 0}, {"DORINFO1.DEF", 0}}, "One"},
  };
  // A different caller in each file, so that UserName tells which file was read.
  const std::map<std::string, std::string> callers = {
      {"DORINFOC.DEF", "CEE"}, {"DORINFO1.DEF", "ONE"}, {"DORINFO3.DEF", "THREE"}, {"DORINFO0.DEF", "ZERO"}};
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    for (const auto& [file, seconds] : row.files) {
      test_support::WriteFile(directory / file, Dorinfo(callers.at(file)));
      SetModified(directory / file, kStartTime + seconds);
    }
    // This has to follow SetUp, which clears TASK along with the other variables.
    if (row.task != nullptr) setenv("TASK", row.task, 1);
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"-D", directory.path()});
    Parse(arguments);
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.name;
    EXPECT_STREQ(DoorControl.UserName, row.caller) << row.name;
  }
}

// A DORINFO file carries no node number, so TASK's 7 stands over the 3 from -N. DOOR.SYS does
// carry one, and its 4 replaces both.
TEST_F(DropFileTest, TaskGivesTheNodeUntilADropFileSetsIt) {
  setenv("TASK", "7", 1);
  test_support::WriteFile(drop / "DORINFO1.DEF", Dorinfo("A"));
  ASSERT_EQ(StartWithDropPath({"-N", "3"}), StartupOutcome::kReady);
  EXPECT_EQ(DoorControl.NodeNumber, 7);

  // SetUp clears TASK, so it is set again below. A new directory is used because the DORINFO1.DEF
  // from the first half is still in the drop directory.
  SetUp();
  setenv("TASK", "7", 1);
  test_support::TempDirectory directory;
  test_support::WriteFile(directory / "DOOR.SYS", DoorSys("A", 4));
  Parse({"-N", "3", "-D", directory.path()});
  ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  EXPECT_EQ(DoorControl.NodeNumber, 4);
}

// CHAIN.TXT comes before DOOR.SYS in the order of candidates, so it wins a tie and any smaller
// lead. DOOR.SYS has to be more than ten seconds newer: at 10 it still loses, at 11 it wins.
TEST_F(DropFileTest, TheNewestFileWinsOnlyByMoreThanTenSeconds) {
  const struct {
    const char* name;
    int door_sys_seconds;
    int chain_seconds;
    DropFileKind kind;
  } cases[] = {
      {"CHAIN.TXT 11 s later", 0, 11, DropFileKind::kChainTxt},
      {"CHAIN.TXT 5 s later", 0, 5, DropFileKind::kChainTxt},
      {"same time", 0, 0, DropFileKind::kChainTxt},
      {"DOOR.SYS 5 s later", 5, 0, DropFileKind::kChainTxt},
      {"DOOR.SYS 10 s later", 10, 0, DropFileKind::kChainTxt},
      {"DOOR.SYS 11 s later", 11, 0, DropFileKind::kDoorSys31},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    // Declared after the directory, so the scope ends before the directory it points to is
    // destroyed.
    test_support::CurrentDirectoryScope inside(directory.path());
    test_support::WriteFile("DOOR.SYS", DoorSys("DOOR"));
    test_support::WriteFile("CHAIN.TXT", ChainTxt("CHAIN"));
    SetModified("DOOR.SYS", kStartTime + row.door_sys_seconds);
    SetModified("CHAIN.TXT", kStartTime + row.chain_seconds);
    // No drop path at all, so the search starts in the current directory.
    Parse({});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(toolkit::DropFile().kind, row.kind) << row.name;
  }
}

TEST_F(DropFileTest, ANewerFileAfterTheChoiceIsComparedWithTheChoice) {
  // EXITINFO.BBS is not usable here, so the order runs DORINFO1.DEF (0 s),
  // CHAIN.TXT (8 s, not newer by more than 10), DOOR.SYS (12 s: newer than the choice).
  test_support::WriteFile(drop / "DORINFO1.DEF", Dorinfo("DOR"));
  test_support::WriteFile(drop / "CHAIN.TXT", ChainTxt("CHAIN"));
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys("DOOR"));
  SetModified(drop / "DORINFO1.DEF", kStartTime);
  SetModified(drop / "CHAIN.TXT", kStartTime + 8);
  // Measured from DORINFO1.DEF the lead is 12 seconds and DOOR.SYS wins; measured from CHAIN.TXT
  // it would be only 4. A passed-over candidate must therefore not become the new point of
  // comparison.
  SetModified(drop / "DOOR.SYS", kStartTime + 12);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.UserName, "Door");
}

TEST_F(DropFileTest, NamesAreMatchedInAnyCase) {
  for (const char* name : {"door.sys", "Door.Sys", "DOOR.SYS"}) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / name, DoorSys("CASE"));
    Parse({"-D", directory.path()});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << name;
    // The path must carry the name as spelled on disk, which matters on a file system that tells
    // case apart.
    EXPECT_EQ(toolkit::DropFile().path, directory / name);
  }
}

// A path naming a file overrides both the search order and the node: DORINFO3.DEF is read on node
// 1. The format is recognised from the end of the name, so NODE1DOOR.SYS counts as a DOOR.SYS.
TEST_F(DropFileTest, TheDropPathAsAFileGivesTheFormatByItsName) {
  const struct {
    const char* name;
    const char* file;
    std::string contents;
    std::vector<std::string> arguments;
    const char* caller;
  } cases[] = {
      {"DORINFO3.DEF on node 1", "DORINFO3.DEF", Dorinfo("THREE"), {}, "Three"},
      {"dorinfoz.def on node 40", "dorinfoz.def", Dorinfo("ZED"), {"-N", "40"}, "Zed"},
      {"a name with a prefix", "NODE1DOOR.SYS", DoorSys("PREFIX"), {}, "Prefix"},
      {"spelled in other case", "chain.txt", ChainTxt("LOWER"), {}, "Lower"},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / row.file, row.contents);
    // A file the search would prefer, to show the path's own file is taken.
    test_support::WriteFile(directory / "EXITINFO.BBS", std::string(500, '\0'));
    std::vector<std::string> arguments = row.arguments;
    // Only the last row matches this text. Its file is chain.txt on disk but is asked for as
    // CHAIN.TXT, so the name has to be looked up without regard to case.
    const std::string path =
        std::string(row.name).find("other case") != std::string::npos ? directory / "CHAIN.TXT" : directory / row.file;
    arguments.insert(arguments.end(), {"-D", path});
    Parse(arguments);
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.name;
    EXPECT_STREQ(DoorControl.UserName, row.caller) << row.name;
    EXPECT_EQ(toolkit::DropFile().directory, directory.path()) << row.name;
  }
}

TEST_F(DropFileTest, ADropPathOfNoCandidateNameIsSearchedFrom) {
  // The contents are a valid DOOR.SYS, yet the name decides: notes.txt is not read and the search
  // goes on to the current directory.
  test_support::WriteFile(drop / "notes.txt", DoorSys("NOTES"));
  test_support::WriteFile(current / "DOOR.SYS", DoorSys("HERE"));
  Parse({"-D", drop / "notes.txt"});
  ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.UserName, "Here");
}

// Rows follow the search order. Except for the last, each also puts a file in the directory that
// comes next, which proves precedence and not merely that the directory is searched.
TEST_F(DropFileTest, TheSearchGoesOnToTheCurrentAndTheEnvironmentDirectories) {
  test_support::TempDirectory ra, quick, pcb, bbs, wcnodeid;
  const struct {
    const char* name;
    std::vector<std::pair<const test_support::TempDirectory*, const char*>> files;
    const char* caller;
  } cases[] = {
      {"drop path first", {{&drop, "DROP"}, {&current, "CURRENT"}, {&ra, "RA"}}, "Drop"},
      {"empty drop path directory", {{&current, "CURRENT"}, {&ra, "RA"}}, "Current"},
      {"RA", {{&ra, "RA"}, {&quick, "QUICK"}}, "Ra"},
      {"QUICK", {{&quick, "QUICK"}, {&pcb, "PCB"}}, "Quick"},
      {"PCB", {{&pcb, "PCB"}, {&bbs, "BBS"}}, "Pcb"},
      {"BBS", {{&bbs, "BBS"}, {&wcnodeid, "WC"}}, "Bbs"},
      {"WCNODEID", {{&wcnodeid, "WC"}}, "Wc"},
  };
  for (const auto& row : cases) {
    SetUp();
    for (const test_support::TempDirectory* directory : {&drop, &current, &ra, &quick, &pcb, &bbs, &wcnodeid}) {
      // These directories outlive the rows, so files of earlier rows must go. Removing a file that
      // is not there is no error.
      std::filesystem::remove(*directory / "DOOR.SYS");
    }
    for (const auto& [directory, caller] : row.files) test_support::WriteFile(*directory / "DOOR.SYS", DoorSys(caller));
    // SetUp has unset these variables. All five are set for every row, so only the presence of
    // files decides.
    setenv("RA", ra.path().c_str(), 1);
    setenv("QUICK", quick.path().c_str(), 1);
    setenv("PCB", pcb.path().c_str(), 1);
    setenv("BBS", bbs.path().c_str(), 1);
    setenv("WCNODEID", wcnodeid.path().c_str(), 1);
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    EXPECT_STREQ(DoorControl.UserName, row.caller) << row.name;
  }
}

TEST_F(DropFileTest, ADirectoryIsFoundByTheFirstCandidateItHoldsNotTheBestOverall) {
  // The drop path holds only an unreadable choice of the current directory's kind:
  // the first directory that holds a candidate ends the search, even if reading fails.
  test_support::WriteFile(drop / "CHAIN.TXT", "too short\n");
  test_support::WriteFile(current / "DOOR.SYS", DoorSys("HERE"));
  EXPECT_EQ(StartWithDropPath(), StartupOutcome::kDropFileNotRead);
}

TEST_F(DropFileTest, WhatIsNotARegularReadableFileIsNoCandidate) {
  // Directories bearing candidates' names must be passed over, which leaves nothing to read in
  // either place searched.
  std::filesystem::create_directory(drop / "DOOR.SYS");
  std::filesystem::create_directory(drop / "exitinfo.bbs");
  EXPECT_EQ(StartWithDropPath(), StartupOutcome::kDropFileNotRead);

  // Both directories are still there after SetUp, so chain.txt has to be found in spite of them.
  SetUp();
  test_support::WriteFile(drop / "chain.txt", ChainTxt("REAL"));
  SetModified(drop / "chain.txt", kStartTime - 100);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.UserName, "Real");

  SetUp();
  // A link to a missing target has a candidate's name but no file behind it. With no drop path
  // given below, the chain.txt in the drop directory cannot step in.
  std::filesystem::create_symlink(drop / "missing", current / "DOOR.SYS");
  Parse({});
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kDropFileNotRead);
}

// This needs a file system that tells case apart; elsewhere the second write would replace the
// first file and there would be nothing to choose between.
TEST_F(DropFileTest, OfTwoSpellingsTheNewerIsTaken) {
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys("OLD"));
  test_support::WriteFile(drop / "door.sys", DoorSys("NEW"));
  // An hour apart, well beyond the ten seconds that count between different candidates.
  SetModified(drop / "DOOR.SYS", kStartTime - 3600);
  SetModified(drop / "door.sys", kStartTime);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.UserName, "New");
}

}  // namespace
}  // namespace drop_file_test
