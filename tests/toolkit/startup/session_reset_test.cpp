// The toolkit's session: one reset puts every part back to its start (the
// windows left open freed, LocalScreen, CurrentAttribute, the key queue, the
// drop file, the line, the run, the log's place), and the clock a test set
// stays set.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/line.hpp"

namespace {

class SessionTest : public test_support::ToolkitSession {};

TEST_F(SessionTest, OneResetPutsEveryPartBackToItsStart) {
  ASSERT_NE(DoorWindowCreate(10, 5, 40, 10, "Left open", 9, 10, 11, 0), nullptr);
  DoorPrintf("text");
  toolkit::QueueKey('x');
  toolkit::DropFile().kind = toolkit::DropFileKind::kDorinfo;
  toolkit::ChooseSysopLogPlace("/nowhere/else.log");  // the fixture's setting says no log
  ASSERT_NE(CurrentAttribute, -1);

  toolkit::ResetSession();

  const toolkit::ScreenModel& screen = toolkit::LocalScreen();
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      ASSERT_EQ(screen.At(row, column), toolkit::Cell{}) << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(CurrentAttribute, -1);
  EXPECT_FALSE(toolkit::KeyWaiting());
  EXPECT_EQ(toolkit::DropFile().kind, toolkit::DropFileKind::kNone);
  EXPECT_EQ(toolkit::CurrentLine(), nullptr);
  EXPECT_FALSE(toolkit::DoorStarted());
  EXPECT_EQ(toolkit::SysopLogPlace(), "") << "the place is taken from the setting again";
  line = nullptr;  // the recording line went with the reset
}

TEST_F(SessionTest, TheClockATestSetStaysSetThroughAReset) {
  platform::SetClockForTest(1718870400);
  platform::SetMonotonicClockForTest(1000);
  toolkit::ResetSession();
  EXPECT_EQ(platform::Now(), 1718870400);
  EXPECT_EQ(platform::TimerSeconds(), 1000);
  platform::SetClockForTest(0);
  platform::SetMonotonicClockForTest(-1);
  line = nullptr;
}

}  // namespace
