// The picker: the three-row view as it scrolls, short and empty lists,
// Esc and Enter, the unpack command (and packet names that never reach
// it), the emptied work directory, and the pick counter in memory and in
// master.dat.
#include "search/picker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/restaurant_table.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using test_support::MakeRestaurant;
using test_support::Mode;
using test_support::ReadFile;
using test_support::RunUntilExit;
using test_support::ToolkitSession;
using test_support::WriteFile;

constexpr char kEscape[] = "\x1b";

class PickerTest : public ToolkitSession {
 protected:
  // Runs the picker on the keys; true when it returned (the keys did not run
  // out), false when it was still waiting, its window on the screen.
  bool Pick(const std::string& keys) {
    TypeKeys(keys);
    return RunUntilExit([] { search::PickRestaurant(); }) == -1;
  }
  // The names of five restaurants, all in the match list.
  void LoadFive() {
    door.LoadRestaurants({MakeRestaurant("Alpha", 1), MakeRestaurant("Bravo", 1), MakeRestaurant("Charlie", 1),
                          MakeRestaurant("Delta", 1), MakeRestaurant("Echo", 1)});
  }
  // The three rows of the window's inside as "name|name|name", the
  // highlighted (white) one in brackets.
  std::string View() const {
    std::string view;
    for (int row = 12; row <= 14; ++row) {
      std::string text = Screen().RowText(row).substr(15, 50);
      text.erase(text.find_last_not_of(' ') + 1);
      if (Screen().At(row, 16).attribute == 15) text = "[" + text + "]";
      view += (row > 12 ? "|" : "") + text;
    }
    return view;
  }
  // The pick counter of restaurant k as master.dat holds it.
  int FileCount(int k) const {
    const std::string bytes = ReadFile(door.Path("master.dat"));
    const size_t at = static_cast<size_t>(k) * 180 - 2;
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  }
  void SetFileCount(int k, int count) {
    std::string bytes = ReadFile(door.Path("master.dat"));
    const size_t at = static_cast<size_t>(k) * 180 - 2;
    bytes[at] = static_cast<char>(count & 0xFF);
    bytes[at + 1] = static_cast<char>(count >> 8);
    WriteFile(door.Path("master.dat"), bytes);
  }
  test_support::DoorDirectory door;
};

TEST_F(PickerTest, FiveMatchesScrollDownAndBackUp) {
  LoadFive();
  const std::string steps[] = {
      "[Alpha]|Bravo|Charlie",  // start
      "Alpha|[Bravo]|Charlie",  // 2
      "Alpha|Bravo|[Charlie]",  // 2
      "Bravo|Charlie|[Delta]",  // 2: scrolls
      "Charlie|Delta|[Echo]",   // 2: scrolls
      "Charlie|Delta|[Echo]",   // 2: nothing
      "Charlie|Delta|[Echo]",   // 2: nothing
      "Charlie|[Delta]|Echo",   // 8
      "[Charlie]|Delta|Echo",   // 8
      "[Bravo]|Charlie|Delta",  // 8: scrolls back
      "[Alpha]|Bravo|Charlie",  // 8: scrolls back
      "[Alpha]|Bravo|Charlie",  // 8: nothing
  };
  const std::string keys = "22222288888";
  for (size_t pressed = 0; pressed <= keys.size(); ++pressed) {
    StartSession(Mode::kAnsi);
    ASSERT_FALSE(Pick(keys.substr(0, pressed)));
    EXPECT_EQ(View(), steps[pressed]) << pressed << " keys";
  }
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick("2222\r"));
  EXPECT_EQ(data::CurrentRestaurant, 5);
}

TEST_F(PickerTest, CursorKeysMoveAsTheDigitsByPagesAndToTheEnds) {
  LoadFive();
  const struct {
    const char* keys;
    const char* view;
  } cases[] = {
      {"\x1b[B\x1bOB", "Alpha|Bravo|[Charlie]"},         // Down, Down as "2"
      {"\x1b[B\x1b[A\x1b[A", "[Alpha]|Bravo|Charlie"},   // Down, Up, Up as "2", "8", "8"
      {"\x1b[6~", "Bravo|Charlie|[Delta]"},              // Page Down: three rows
      {"\x1b[6~\x1b[6~", "Charlie|Delta|[Echo]"},        // and no further than the last
      {"\x1b[6~\x1b[5~", "[Alpha]|Bravo|Charlie"},       // Page Up: three rows back
      {"\x1b[F", "Charlie|Delta|[Echo]"},                // End: the last match
      {"\x1b[4~\x1b[H", "[Alpha]|Bravo|Charlie"},        // End, Home: the first
      {"22\x1b[1~", "[Alpha]|Bravo|Charlie"},            // Home after the digits
      {"\x1b[C\x1b[D\x1b[2~", "[Alpha]|Bravo|Charlie"},  // Right, Left, Insert: nothing
  };
  for (const auto& c : cases) {
    StartSession(Mode::kAnsi);
    ASSERT_FALSE(Pick(c.keys)) << c.keys + 1 << ": a cursor key is never the Esc that cancels";
    EXPECT_EQ(View(), c.view) << c.keys + 1;
  }
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick("\x1bOF\x1b[A\r"));
  EXPECT_EQ(data::CurrentRestaurant, 4);
}

TEST_F(PickerTest, OneAndTwoMatchesLeaveTheOtherRowsBlank) {
  LoadFive();
  data::MatchList[1] = 4;
  data::MatchCount = 1;
  ASSERT_FALSE(Pick("2228"));
  EXPECT_EQ(View(), "[Delta]||");
  data::MatchList[2] = 2;
  data::MatchCount = 2;
  StartSession(Mode::kAnsi);
  ASSERT_FALSE(Pick("222"));
  EXPECT_EQ(View(), "Delta|[Bravo]|");
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick("222\r"));
  EXPECT_EQ(data::CurrentRestaurant, 2);
}

TEST_F(PickerTest, AnEmptyListWaitsForEscWhileTheFileHoldsRestaurants) {
  LoadFive();
  data::CurrentRestaurant = 3;
  data::MatchCount = 0;
  ASSERT_FALSE(Pick("28\r28"));
  EXPECT_EQ(Screen().RowText(12).substr(15, 27), "...no restaurants match... ");
  EXPECT_EQ(Screen().At(12, 16).attribute, 9);  // the border colour the window left
  EXPECT_EQ(Screen().RowText(13).substr(15, 50), std::string(50, ' '));
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick(kEscape));
  // The main screen again, with the panel of the restaurant current before.
  EXPECT_EQ(data::CurrentRestaurant, 3);
  EXPECT_EQ(Screen().RowText(5).substr(23, 7), "Charlie");
  EXPECT_EQ(door.ArgumentsOf("pkunzip"), "");
}

TEST_F(PickerTest, EnterLeavesAnEmptyListWhenTheFileHoldsNone) {
  door.LoadRestaurants({});
  door.InstallProgram("pkunzip");
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(data::CurrentRestaurant, 0);
  EXPECT_EQ(door.ArgumentsOf("pkunzip"), "");
  EXPECT_NE(Screen().TextDump().find("Restaurant"), std::string::npos);  // the main screen
}

TEST_F(PickerTest, APickUnpacksIntoTheEmptiedWorkDirectoryAndCounts) {
  LoadFive();
  // The packet of a restaurant picked before is still in the work directory.
  WriteFile(door.Work("restad.ans"), "old");
  door.InstallProgram("pkunzip", "ls -A temp/3 > unpack-saw");
  ASSERT_TRUE(Pick("2\r"));
  EXPECT_EQ(data::CurrentRestaurant, 2);
  EXPECT_EQ(door.ArgumentsOf("pkunzip"), "pkunzip\n./packet/PIZZA.dnr\n./temp/3\n");
  EXPECT_EQ(door.WorkingDirectoryOf("pkunzip"), door.Root() + "\n");
  EXPECT_EQ(ReadFile(door.Path("unpack-saw")), "");
  EXPECT_EQ(data::RestaurantTable[2].PickCount, 1);
  EXPECT_EQ(FileCount(2), 1);
  EXPECT_EQ(FileCount(1), 0);
  // The main screen with the panel of the new current restaurant.
  EXPECT_EQ(Screen().RowText(5).substr(23, 6), "Bravo ");
}

TEST_F(PickerTest, ThePickCountWrapsAndKeepsPicksOfOtherNodes) {
  LoadFive();
  door.InstallProgram("pkunzip");
  SetFileCount(1, 65535);
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(data::RestaurantTable[1].PickCount, 0);
  EXPECT_EQ(FileCount(1), 0);
  // Another node counted 41 picks since this one loaded the file.
  SetFileCount(1, 41);
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(data::RestaurantTable[1].PickCount, 42);
  EXPECT_EQ(FileCount(1), 42);
  // Picking the current restaurant again unpacks and counts once more.
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(FileCount(1), 43);
}

struct PacketNameCase {
  const char* stored;   // up to 8 bytes as master.dat holds them
  const char* command;  // "" when nothing may be unpacked
};

TEST_F(PickerTest, TheUnpackCommandTakesOnlyAPlainDosName) {
  const PacketNameCase cases[] = {
      {"PIZZA", "pkunzip .\\packet\\PIZZA.dnr .\\temp\\3"},
      {"LONGNAME", "pkunzip .\\packet\\LONGNAME.dnr .\\temp\\3"},  // all 8 bytes, no terminator
      {"a_b-{1}~", "pkunzip .\\packet\\a_b-{1}~.dnr .\\temp\\3"},
      {"", ""},
      {"..\\..\\x", ""},
      {"../etc", ""},
      {"A B", ""},
      {"x;rm -r", ""},
      {"PIZ.ZA", ""},
      {"\x1b[2J", ""},
  };
  std::vector<data::RestaurantRecord> records;
  for (const PacketNameCase& c : cases) records.push_back(MakeRestaurant("R", 1, 1, 2, 1, 2, c.stored));
  door.LoadRestaurants(records);
  for (int16_t k = 1; k <= data::RestaurantCount; ++k) {
    char command[80];
    EXPECT_EQ(search::BuildUnpackCommand(k, command), *cases[k - 1].command != '\0') << cases[k - 1].stored;
    EXPECT_STREQ(command, cases[k - 1].command) << cases[k - 1].stored;
  }
}

TEST_F(PickerTest, AHostilePacketNameIsPickedAndCountedButNotUnpacked) {
  door.LoadRestaurants({MakeRestaurant("Sneaky", 1, 1, 2, 1, 2, "..\\..\\x")});
  door.InstallProgram("pkunzip");
  WriteFile(door.Work("restad.ans"), "from the restaurant picked before");
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(data::CurrentRestaurant, 1);
  EXPECT_EQ(door.ArgumentsOf("pkunzip"), "");
  EXPECT_FALSE(test_support::EntryExists(door.Work("restad.ans")));
  EXPECT_EQ(FileCount(1), 1);
}

TEST_F(PickerTest, AWorkDirectoryThatIsALinkIsNeitherEmptiedNorUnpackedInto) {
  LoadFive();
  door.InstallProgram("pkunzip");
  std::filesystem::create_directory(door.Path("elsewhere"));
  WriteFile(door.Path("elsewhere/notes.txt"), "the sysop's notes");
  std::filesystem::remove_all(door.Work(""));
  ASSERT_EQ(symlink(door.Path("elsewhere").c_str(), door.Path("temp/3").c_str()), 0);
  ASSERT_TRUE(Pick("\r"));
  EXPECT_EQ(data::CurrentRestaurant, 1);
  EXPECT_EQ(door.ArgumentsOf("pkunzip"), "");
  EXPECT_EQ(ReadFile(door.Path("elsewhere/notes.txt")), "the sysop's notes");
  EXPECT_EQ(FileCount(1), 1);
}

TEST_F(PickerTest, WithoutAWindowNothingIsDrawnOrChanged) {
  StartSession(Mode::kPlain);
  LoadFive();
  ASSERT_TRUE(Pick(""));
  ASSERT_TRUE(Pick("\r"));  // the Enter is never read
  EXPECT_EQ(data::CurrentRestaurant, 0);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(FileCount(1), 0);
}

}  // namespace
