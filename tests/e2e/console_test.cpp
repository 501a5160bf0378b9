// The sysop's console: the local name window's offered name, the console's
// cursor keys in the picker, and a console that takes nothing, which never
// holds the caller and is drawn whole again once it reads.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::SocketCaller;

constexpr char kMainScreenText[] = "(R)edraw Screen";
constexpr uint8_t kHighlight = 0x0F;  // the picker's highlighted row: white on black

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    folder.Write("dnr.ans", "Dinoro\r\n");
    folder.Write("help.ans", "\x1b[1;35mHelp for callers\x1b[0m\r\n");
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1), test_support::MakeRestaurant("Taco Town", 2),
                        test_support::MakeRestaurant("Sushi Bar", 3)});
  }

  std::unique_ptr<DoorProcess> StartLocal(const std::vector<std::string>& arguments) {
    auto door = std::make_unique<DoorProcess>(folder.path(), arguments);
    door->RenderAsUtf8();
    return door;
  }

  DoorFolder folder;
};

// Pumps the console until the cell has the attribute; false at the deadline.
bool WaitForAttribute(DoorProcess& door, int row, int column, uint8_t attribute) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 50) {
    if (door.At(row, column).attribute == attribute) return true;
    door.WaitForText("\x01never shown", 50);
  }
  return false;
}

TEST_F(ConsoleTest, TheLocalNameWindowsOfferedNameGivesWayToTheFirstCharacterTyped) {
  const struct {
    const char* name;
    std::string keys;
    const char* caller;
  } cases[] = {
      {"typed", "Jane Doe\r", "Jane Doe"},
      {"Enter alone", "\r", "Sysop"},
      {"Backspace edits it", "\x7f\x7fxy\r", "Sysxy"},
      {"typed after a Backspace", "\x7fJo\r", "SysoJo"},
  };
  for (const auto& c : cases) {
    std::remove(folder.Path("dinoro.log").c_str());
    auto door = StartLocal({"-L"});
    ASSERT_TRUE(door->WaitForText("Your name: Sysop")) << c.name;
    door->Send(c.keys.substr(0, 1));
    if (c.keys == "Jane Doe\r") {
      ASSERT_TRUE(door->WaitForText("Your name: J ")) << "the offered name is gone at the first character";
    }
    door->Send(c.keys.substr(1));
    ASSERT_TRUE(door->WaitForText(kEnterPrompt)) << c.name;
    door->Send("\rQ");
    EXPECT_EQ(door->WaitForExit(), 0) << c.name;
    const std::vector<std::string> events = folder.LoggedEvents();
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(events[0], std::string("start caller \"") + c.caller +
                             "\" line local terminal CP437 clear form-feed escape-control off drop file none")
        << c.name;
  }
}

TEST_F(ConsoleTest, TheConsolesCursorKeysMoveThePickerAsTheCallersDo) {
  auto door = StartLocal({"-L", "-USERNAME", "Sysop"});
  ASSERT_TRUE(door->WaitForText(kEnterPrompt));
  door->Send("\r");
  ASSERT_TRUE(door->WaitForText(kMainScreenText));
  door->Send("L");
  ASSERT_TRUE(door->WaitForText(kPickerTitle));
  ASSERT_TRUE(WaitForAttribute(*door, 12, 16, kHighlight));
  // Down twice (an arrow in both of a terminal's forms), then up.
  door->Send("\x1b[B");
  EXPECT_TRUE(WaitForAttribute(*door, 13, 16, kHighlight));
  door->Send("\x1bOB");
  EXPECT_TRUE(WaitForAttribute(*door, 14, 16, kHighlight));
  door->Send("\x1b[A");
  EXPECT_TRUE(WaitForAttribute(*door, 13, 16, kHighlight));
  EXPECT_NE(door->At(14, 16).attribute, kHighlight);
  door->Send("\x1b");
  ASSERT_TRUE(door->WaitForText(kMainScreenText));
  door->Send("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(ConsoleTest, AConsoleThatTakesNothingNeverHoldsTheCallerAndIsDrawnWholeWhenItReadsAgain) {
  SocketCaller caller;
  auto door = std::make_unique<DoorProcess>(
      folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-HANDLE", std::to_string(caller.DoorEnd())},
      std::vector<std::string>{}, false);
  door->RenderAsUtf8();
  caller.LetGoOfDoorEnd();
  ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt));
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForBytes(kMainScreenEnd));
  // The console is not read from here on: its terminal fills up while the
  // caller goes back and forth between the help and the main screen.
  for (int round = 0; round < 30; ++round) {
    size_t mark = caller.Mark();
    caller.Send("H");
    ASSERT_TRUE(caller.WaitForBytes("Help for callers", mark)) << round;
    mark = caller.Mark();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForBytes(kMainScreenEnd, mark)) << round;
  }
  // Read again, the console shows the main screen with its status line.
  ASSERT_TRUE(door->WaitForText(kMainScreenText));
  EXPECT_NE(door->RowText(25).find("38400 bps"), std::string::npos) << door->RowText(25);
  caller.Send("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
}

}  // namespace
