// The serial line on a pseudo-terminal standing in for the device: the
// door's raw settings while it runs and the found ones put back whole, the
// carrier of a device without carrier detect, and the reasons a device
// cannot be opened.
#include "toolkit/line/serial_line.hpp"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/terminal_settings.hpp"

namespace {

class SerialLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.Ready()); }

  test_support::StandInDevice device;
};

TEST_F(SerialLineTest, TheDoorsSettingsWhileItRunsAndTheFoundOnesBackWhole) {
  auto line = toolkit::OpenSerialLine(device.Name().c_str(), 38400);
  ASSERT_NE(line, nullptr);
  termios running = device.Settings();
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(running.c_oflag & OPOST, 0u);
  EXPECT_EQ(running.c_cflag & (CSIZE | PARENB | HUPCL | CLOCAL | CRTSCTS), static_cast<tcflag_t>(CS8 | CRTSCTS));
  EXPECT_EQ(cfgetospeed(&running), static_cast<speed_t>(B38400));
  line->Restore();
  EXPECT_EQ(device.Current(), device.Found());
}

TEST_F(SerialLineTest, TheFoundSettingsComeBackAfterAChildProgramAndWhenTheLineGoes) {
  auto line = toolkit::OpenSerialLine(device.Name().c_str(), 19200);
  ASSERT_NE(line, nullptr);
  line->Release();
  line->BeginChildTalk();
  EXPECT_GE(line->ChildDescriptor(), 0);
  line->Reacquire();
  line.reset();
  EXPECT_EQ(device.Current(), device.Found());
}

TEST_F(SerialLineTest, APseudoTerminalHasNoCarrierDetectAndEndsOnItsHangUp) {
  auto line = toolkit::OpenSerialLine(device.Name().c_str(), 38400);
  ASSERT_NE(line, nullptr);
  uint8_t key = 0;
  EXPECT_EQ(line->Read(&key, 1, 50), 0) << "no modem lines: the carrier counts as present";
  ASSERT_EQ(write(device.Caller(), "k", 1), 1);
  EXPECT_EQ(line->Read(&key, 1, 1000), 1);
  EXPECT_EQ(key, 'k');
  line->HangUp();  // drops no DTR there, and waits for no carrier
  device.CloseCaller();
  EXPECT_EQ(line->Read(&key, 1, 1000), -1) << "the other side closed is a hang-up";
}

TEST(SerialLineOpen, ADeviceThatCannotBeOpenedSaysWhy) {
  const struct {
    const char* device;
    const char* failure;
  } cases[] = {
      {"/nonexistent/ttyS9", "No such file or directory"},
      {"/dev/null", "not a serial device"},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_EQ(toolkit::OpenSerialLine(c.device, 38400, &failure), nullptr) << c.device;
    EXPECT_EQ(failure, c.failure) << c.device;
  }
}

}  // namespace
