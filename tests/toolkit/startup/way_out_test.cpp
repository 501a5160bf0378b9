// DoorExit, the way out the kernel's endings take: the minutes left go to
// the drop file, and the sysop's terminal is put back, once.
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/console/console.hpp"
#include "toolkit/kernel/kernel.hpp"

namespace {

// A console with no keys that counts the times it is put back.
class CountingConsole final : public toolkit::Console {
 public:
  explicit CountingConsole(int* restores) : restores_(restores) {}
  int PollDescriptor() const override { return -1; }
  void ReadKeys(toolkit::ConsoleBytes) override {}
  void Render(const toolkit::ScreenModel&) override {}
  void Restore() override { ++*restores_; }

 private:
  int* restores_;
};

class WayOutTest : public test_support::ToolkitSession {
 protected:
  void TearDown() override {
    platform::SetMonotonicClockForTest(-1);
    ToolkitSession::TearDown();
  }
};

TEST_F(WayOutTest, TheSysopsTerminalIsPutBackOnceAndTheDropFileToldTheMinutesLeft) {
  platform::SetMonotonicClockForTest(1000);
  DoorControl.TimeLeft = 20;
  toolkit::StartKernelForTest();
  int restores = 0;
  toolkit::SetCurrentConsole(std::make_unique<CountingConsole>(&restores));
  platform::SetMonotonicClockForTest(1000 + 12 * 60 + 30);
  EXPECT_EQ(test_support::RunUntilExit([] { DoorExit(5, false); }), 5);
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(DoorControl.TimeLeft, 8) << "the minutes allowed less the whole minutes used";
  EXPECT_STREQ(DoorEndingReason(), "sysop sent the caller back");
}

}  // namespace
