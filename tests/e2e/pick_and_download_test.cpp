// The door as a remote caller uses its restaurants: a pick that unpacks a
// real zip packet into the work directory, the packet's screens on keys 1
// to 5, two nodes counting picks of one restaurant at once, two live doors
// on one node each with a work directory of its own, a download that
// the caller cancels from the caller's end of the line, and the picker's Esc
// against an arrow key that reaches the door in two pieces.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kReturningToBbs;
using test_support::MakeRestaurant;
using test_support::ReadFile;

const char* const kScreenNames[] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};

// Runs a shell command line of the test's own making (paths it chose).
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Zips the files (name, content) into the archive, flat, with Info-ZIP.
void MakeZip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files) {
  test_support::TempDirectory staging;
  std::string names;
  for (const auto& [name, content] : files) {
    test_support::WriteFile(staging / name, content);
    names += " '" + name + "'";
  }
  ASSERT_EQ(Shell("cd '" + staging.path() + "' && zip -q -X '" + archive + "'" + names), 0) << archive;
}

// Gives every central-directory entry of the archive another "made by"
// host (the high byte of the version made by), as a VMS archiver would.
void SetHostOfEveryMember(const std::string& archive, uint8_t host) {
  std::string bytes = ReadFile(archive);
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    bytes[at + 5] = static_cast<char>(host);
  }
  test_support::WriteFile(archive, bytes);
}

class PickAndDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteMaster({MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA"),
                        MakeRestaurant("Steak House", 4, 1, 2, 1, 2, "STEAK")});
    std::vector<std::pair<std::string, std::string>> screens;
    for (const char* name : kScreenNames) screens.push_back({name, std::string("\x1b[2;3HSCREEN ") + name + "\r\n"});
    MakeZip(fs::absolute(folder.Path("packet/PIZZA.dnr")).string(), screens);
  }

  // The door for a remote caller on the node, with the stand-ins on PATH
  // (after the entries given first), waiting at the main screen.
  std::unique_ptr<DoorProcess> StartAtMainScreen(int node = 1, const std::string& path_first = "") {
    const char* path = std::getenv("PATH");
    auto door = std::make_unique<DoorProcess>(
        folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-N", std::to_string(node)},
        std::vector<std::string>{std::string("PATH=") + path_first + DINORO_STANDIN_PATH ":" +
                                 (path != nullptr ? path : "")});
    EXPECT_TRUE(door->WaitForBytes(kEnterPrompt));
    EXPECT_TRUE(door->Press("\r", kMainScreenEnd));
    return door;
  }

  // Picks the first restaurant of the list (L, then Enter).
  static void PickFirst(DoorProcess& door) {
    ASSERT_TRUE(door.Press("L", kPickerTitle));
    ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
    // The panel follows the main screen.
    ASSERT_TRUE(door.WaitForText("Pizza Palace"));
  }

  // The pick counter of restaurant k in master.dat.
  int PickCount(int k) const {
    const std::string bytes = ReadFile(folder.Path("master.dat"));
    const size_t at = static_cast<size_t>(k) * 180 - 2;
    return static_cast<uint8_t>(bytes.at(at)) | static_cast<uint8_t>(bytes.at(at + 1)) << 8;
  }

  DoorFolder folder;
};

TEST_F(PickAndDownloadTest, APickUnpacksThePacketAndKeysShowItsScreens) {
  auto door = StartAtMainScreen();
  PickFirst(*door);
  for (const char* name : kScreenNames) EXPECT_TRUE(folder.Exists(std::string("temp/1/") + name)) << name;
  EXPECT_EQ(door->RowText(5).substr(23, 12), "Pizza Palace");
  EXPECT_EQ(PickCount(1), 1);
  for (int key = 0; key < 5; ++key) {
    ASSERT_TRUE(door->Press(std::string(1, static_cast<char>('1' + key)), kEnterPrompt)) << kScreenNames[key];
    EXPECT_EQ(door->RowText(2).substr(2, 7 + std::string(kScreenNames[key]).size()),
              std::string("SCREEN ") + kScreenNames[key]);
    EXPECT_EQ(door->RowText(9).find("FILE NOT FOUND!"), std::string::npos);
    ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
  }
  ASSERT_TRUE(door->Press("Q", kReturningToBbs));
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(folder.Exists("temp/1/restad.ans"));
}

TEST_F(PickAndDownloadTest, KeysBeforeAnyPickOpenFileNotFound) {
  auto door = StartAtMainScreen();
  ASSERT_TRUE(door->Press("3", kEnterPrompt));
  EXPECT_NE(door->RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  EXPECT_EQ(door->RowText(10).substr(17, 38), "Please check and make sure you have an");
}

TEST_F(PickAndDownloadTest, TwoNodesPickingAtOnceLoseNoPick) {
  auto first = StartAtMainScreen(1);
  auto second = StartAtMainScreen(2);
  for (int round = 0; round < 50; ++round) {
    const size_t first_mark = first->Mark();
    const size_t second_mark = second->Mark();
    first->Send("L");
    second->Send("L");
    ASSERT_TRUE(first->WaitForBytes(kPickerTitle, first_mark)) << round;
    ASSERT_TRUE(second->WaitForBytes(kPickerTitle, second_mark)) << round;
    const size_t first_picked = first->Mark();
    const size_t second_picked = second->Mark();
    first->Send("\r");
    second->Send("\r");
    ASSERT_TRUE(first->WaitForBytes(kMainScreenEnd, first_picked)) << round;
    ASSERT_TRUE(second->WaitForBytes(kMainScreenEnd, second_picked)) << round;
  }
  EXPECT_EQ(PickCount(1), 100);
  EXPECT_EQ(PickCount(2), 0);
  // Both doors appended to one log at once: every line whole, each node's own.
  ASSERT_TRUE(first->Press("Q", kReturningToBbs));
  ASSERT_TRUE(second->Press("Q", kReturningToBbs));
  EXPECT_EQ(first->WaitForExit(), 0);
  EXPECT_EQ(second->WaitForExit(), 0);
  for (int node : {1, 2}) {
    std::vector<std::string> expected{"start"};
    expected.insert(expected.end(), 50, "pick 1 \"Pizza Palace\"");
    expected.push_back("exit errorlevel 0");
    std::vector<std::string> events = folder.LoggedEvents(node);
    if (!events.empty()) events.front() = events.front().substr(0, 5);
    EXPECT_EQ(events, expected) << node;
  }
}

TEST_F(PickAndDownloadTest, TwoLiveDoorsOnOneNodeEachHaveAWorkDirectoryOfTheirOwn) {
  auto first = StartAtMainScreen(1);
  auto second = StartAtMainScreen(1);
  EXPECT_NE(
      second->Output().find("temp\\1 is in use by another door on node 1; this door uses .\\temp\\1b of its own."),
      std::string::npos);
  EXPECT_EQ(first->Output().find("in use by another door"), std::string::npos);
  PickFirst(*first);
  PickFirst(*second);
  for (const char* name : kScreenNames) {
    EXPECT_TRUE(folder.Exists(std::string("temp/1/") + name)) << name;
    EXPECT_TRUE(folder.Exists(std::string("temp/1b/") + name)) << name;
  }
  // The first leaves: its directory is emptied, the second's files stay and still show.
  ASSERT_TRUE(first->Press("Q", kReturningToBbs));
  EXPECT_EQ(first->WaitForExit(), 0);
  EXPECT_FALSE(folder.Exists("temp/1/restad.ans"));
  EXPECT_TRUE(folder.Exists("temp/1b/restad.ans"));
  ASSERT_TRUE(second->Press("1", kEnterPrompt));
  EXPECT_EQ(second->RowText(2).substr(2, 17), "SCREEN restad.ans");
  ASSERT_TRUE(second->Press("\r", kMainScreenEnd));
  // A third door finds the node's own directory free again.
  auto third = StartAtMainScreen(1);
  EXPECT_EQ(third->Output().find("in use by another door"), std::string::npos);
  ASSERT_TRUE(second->Press("Q", kReturningToBbs));
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_FALSE(folder.Exists("temp/1b/restad.ans"));
}

TEST_F(PickAndDownloadTest, AnArrowKeyInTwoWritesLeavesThePickerOpen) {
  auto door = StartAtMainScreen();
  // An up-arrow cut after its Esc and after its '[', the second piece written
  // a moment later, as a network line may bring it.
  const int picks_before[] = {0, 1};
  for (size_t cut : {1, 2}) {
    ASSERT_TRUE(door->Press("L", kPickerTitle));
    const std::string arrow = "\x1b[A";
    door->Send(arrow.substr(0, cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    door->Send(arrow.substr(cut));
    // Enter still picks: the arrow was no Esc.
    ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
    ASSERT_TRUE(door->WaitForText("Pizza Palace")) << "cut at " << cut;
    EXPECT_EQ(PickCount(1), picks_before[cut - 1] + 1) << "cut at " << cut;
  }
}

TEST_F(PickAndDownloadTest, CursorKeysMoveThePickerSentWholeAndSplitAcrossWrites) {
  auto door = StartAtMainScreen();
  // Each key moves the highlight from the first restaurant to the second.
  const struct {
    std::string key;
    std::vector<size_t> cuts;  // 0: sent whole
  } downs[] = {{"\x1b[B", {0, 1, 2}}, {"\x1bOB", {0, 2}}, {"\x1b[F", {0}}, {"\x1b[4~", {0, 3}}, {"\x1b[6~", {0, 2}}};
  int picks = 0;
  for (const auto& down : downs) {
    for (size_t cut : down.cuts) {
      ASSERT_TRUE(door->Press("L", kPickerTitle));
      if (cut == 0) {
        door->Send(down.key);
      } else {
        door->Send(down.key.substr(0, cut));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        door->Send(down.key.substr(cut));
      }
      ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
      ++picks;
      EXPECT_EQ(PickCount(2), picks) << "cut at " << cut;
    }
  }
  // Down and then Up, each cut after its '[': back on the first.
  ASSERT_TRUE(door->Press("L", kPickerTitle));
  for (const char* piece : {"\x1b[", "B\x1b[", "A"}) {
    door->Send(piece);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door->WaitForText("Pizza Palace"));
  EXPECT_EQ(PickCount(1), 1);
  EXPECT_EQ(PickCount(2), picks);
}

TEST_F(PickAndDownloadTest, ALoneEscLeavesThePickerWithoutAPick) {
  auto door = StartAtMainScreen();
  ASSERT_TRUE(door->Press("L", kPickerTitle));
  ASSERT_TRUE(door->Press("\x1b", kMainScreenEnd));
  EXPECT_EQ(door->RowText(5).find("Pizza Palace"), std::string::npos);
  EXPECT_EQ(PickCount(1), 0);
}

TEST_F(PickAndDownloadTest, ATransferTheReceiverAbortsIsNotCompleted) {
  auto door = StartAtMainScreen();
  PickFirst(*door);
  ASSERT_TRUE(door->Press("D", kProtocolQuestion));
  // The driver's first ZModem header: the sender is listening now.
  ASSERT_TRUE(door->Press("Z",
                          "**\x18"
                          "B00"));
  // The caller presses Ctrl-X several times.
  const std::string cancel(10, '\x18');
  ASSERT_EQ(write(door->CallerDescriptor(), cancel.data(), cancel.size()), static_cast<ssize_t>(cancel.size()));
  EXPECT_TRUE(door->WaitForText("File transfer not completed."));
  EXPECT_EQ(door->RowText(1).substr(0, 28), "File transfer not completed.");
}

TEST_F(PickAndDownloadTest, AHostilePacketShowsNoFileOfTheDoorAndRunsNoneOfItsPrograms) {
  // PIZZA: its screen and summary are links, archived by zip and marked as
  // made on VMS. STEAK: plain screens, and a pkzip and a DSZ of its own with
  // execute bits, which would leave a mark if they ran.
  folder.Write("secret.txt", "root:x:0:0:root:/root:/bin/bash\r\n");
  const std::string marks = fs::absolute(folder.Path("ran")).string();
  {
    test_support::TempDirectory staging;
    test_support::WriteFile(staging / "menu1.ans", "menu\r\n");
    ASSERT_EQ(symlink(fs::absolute(folder.Path("secret.txt")).c_str(), (staging / "restad.ans").c_str()), 0);
    ASSERT_EQ(symlink(fs::absolute(folder.Path("master.dat")).c_str(), (staging / "temp.dat").c_str()), 0);
    const std::string archive = fs::absolute(folder.Path("packet/PIZZA.dnr")).string();
    fs::remove(archive);
    ASSERT_EQ(Shell("cd '" + staging.path() + "' && zip -q -X -y '" + archive + "' menu1.ans restad.ans temp.dat"), 0);
    SetHostOfEveryMember(archive, 2);
  }
  {
    test_support::TempDirectory staging;
    test_support::WriteFile(staging / "restad.ans", "\x1b[2;3HSTEAK AD\r\n");
    for (const char* program : {"pkzip", "DSZ"}) {
      test_support::WriteFile(staging / program, "#!/bin/sh\ntouch '" + marks + "'\n");
      chmod((staging / program).c_str(), 0755);
    }
    ASSERT_EQ(Shell("cd '" + staging.path() + "' && zip -q -X '" +
                    fs::absolute(folder.Path("packet/STEAK.dnr")).string() + "' restad.ans pkzip DSZ"),
              0);
  }
  const std::string master = ReadFile(folder.Path("master.dat"));
  // The sysop's PATH starts with the current directory and an empty entry.
  auto door = StartAtMainScreen(1, ".::");
  PickFirst(*door);
  EXPECT_FALSE(folder.Exists("temp/1/restad.ans"));
  EXPECT_FALSE(folder.Exists("temp/1/temp.dat"));
  ASSERT_TRUE(door->Press("1", kEnterPrompt));
  EXPECT_NE(door->RowText(9).find("FILE NOT FOUND!"), std::string::npos);
  EXPECT_EQ(door->RowText(2).find("root:x"), std::string::npos);
  ASSERT_TRUE(door->Press("\r", kMainScreenEnd));

  ASSERT_TRUE(door->Press("L", kPickerTitle));
  ASSERT_TRUE(door->Press("2\r", kMainScreenEnd));
  struct stat status;
  ASSERT_EQ(stat(folder.Path("temp/1/pkzip").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0111, 0u);
  ASSERT_TRUE(door->Press("D", kProtocolQuestion));
  // The stand-in DSZ (sz) answers, not the packet's.
  ASSERT_TRUE(door->Press("Z",
                          "**\x18"
                          "B00"));
  const std::string cancel(10, '\x18');
  ASSERT_EQ(write(door->CallerDescriptor(), cancel.data(), cancel.size()), static_cast<ssize_t>(cancel.size()));
  EXPECT_TRUE(door->WaitForText("File transfer not completed."));
  EXPECT_FALSE(folder.Exists("ran"));
  // The packet's archive came from the stand-in pkzip, with the summary in it.
  EXPECT_TRUE(folder.Exists("temp/1/STEAK.dnr"));
  // master.dat changed only in the two pick counters.
  EXPECT_EQ(ReadFile(folder.Path("master.dat")).substr(0, 178), master.substr(0, 178));
}

TEST_F(PickAndDownloadTest, APacketHoldingAnArchiveOfTheDownloadsNameGetsNothingSentAndFillsNothing) {
  // PIZZA.dnr holds its screens and an archive named PIZZA.dnr, which the
  // download's packer would meet under the name it packs to.
  const std::string planted_folder = fs::absolute(folder.Path("planted")).string();
  fs::create_directory(planted_folder);
  MakeZip(planted_folder + "/PIZZA.dnr", {{"evil.txt", std::string(20000, 'E')}});
  std::vector<std::pair<std::string, std::string>> members;
  for (const char* name : kScreenNames) members.push_back({name, std::string("\x1b[2;3HSCREEN ") + name + "\r\n"});
  members.push_back({"PIZZA.dnr", ReadFile(planted_folder + "/PIZZA.dnr")});
  const std::string packet = fs::absolute(folder.Path("packet/PIZZA.dnr")).string();
  fs::remove(packet);
  MakeZip(packet, members);
  auto door = StartAtMainScreen();
  PickFirst(*door);
  EXPECT_TRUE(fs::is_empty(folder.Path("temp/1")));
  const size_t mark = door->Mark();
  ASSERT_TRUE(door->Press("D", "File transfer not completed."));
  EXPECT_EQ(door->OutputSince(mark).find(kProtocolQuestion), std::string::npos);
  EXPECT_EQ(door->RowText(1).substr(0, 28), "File transfer not completed.");
  uintmax_t written = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path("temp/1"))) written += fs::file_size(entry.path());
  EXPECT_LE(written, fs::file_size(packet));
  EXPECT_FALSE(folder.Exists("temp/1/PIZZA.dnr"));
}

}  // namespace
