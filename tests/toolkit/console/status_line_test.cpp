// The sysop's status line: rows 24 and 25 of the local screen, in their
// colours, for the caller's page and the page of the sysop's keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/console/status_line.hpp"
#include "toolkit/control/door_control.hpp"

namespace {

// The text of a row of the screen, trailing blanks dropped, and the
// attribute of its first cell.
std::string RowText(const toolkit::ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DoorControl = DoorControlRecord{};
    std::strcpy(DoorControl.UserName, "Ann Example");
    std::strcpy(DoorControl.UserLocation, "Springfield");
    DoorControl.NodeNumber = 3;
  }
  toolkit::ScreenModel screen;
};

TEST_F(StatusLineTest, TheCallersPageCountsABegunMinuteWhole) {
  DoorControl.SerialBps = 38400;
  toolkit::DrawStatusLine(screen, toolkit::StatusPage::kCaller, 3541);
  EXPECT_EQ(RowText(screen, 24), " Ann Example                          Springfield                Node 3");
  EXPECT_EQ(RowText(screen, 25), " 38400 bps     Time left:  60 min     F9 Sysop keys");
  EXPECT_EQ(screen.At(24, 80).attribute, 0x70);
  EXPECT_EQ(screen.At(25, 80).attribute, 0x1F);
  toolkit::DrawStatusLine(screen, toolkit::StatusPage::kCaller, -5);
  EXPECT_EQ(RowText(screen, 25), " 38400 bps     Time left:   0 min     F9 Sysop keys");
}

TEST_F(StatusLineTest, ALocalSessionAndTheSysopKeysPageWithTheDoorsNotice) {
  toolkit::DrawStatusLine(screen, toolkit::StatusPage::kCaller, 600);
  EXPECT_EQ(RowText(screen, 25), " Local session     Time left:  10 min     F9 Sysop keys");
  std::strcpy(DoorControl.StatusLineNotice, "Dinoro: 42 restaurants");
  toolkit::DrawStatusLine(screen, toolkit::StatusPage::kSysopKeys, 600);
  EXPECT_EQ(RowText(screen, 24), " F1 Chat  F2 Hang up  F3 Back to BBS  F5 +1 min  F6 -1 min  F9 Caller status");
  EXPECT_EQ(RowText(screen, 25), "Dinoro: 42 restaurants");
}

}  // namespace
