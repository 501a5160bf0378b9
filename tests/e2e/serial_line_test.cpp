// The door on a serial device that DINORO_COM1 names, with a
// pseudo-terminal standing in for the device: the device gets back exactly
// the settings it had however the door ends, and a device that cannot be
// opened ends the door with a message for the sysop and errorlevel 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/terminal_settings.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;

// The directory does not exist, so opening the path fails with ENOENT. The message below repeats
// both the path and that error's text, so the two constants change together.
constexpr char kMissingDevice[] = "/nonexistent/ttyS9";
constexpr char kMissingDeviceMessage[] =
    "Dinoro: Unable to open serial device /nonexistent/ttyS9 for COM1: No such file or directory.\n"
    "Use the -HELP command line option for help, or -LOCAL for local mode.\n";

class SerialLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1)});
    // A fatal failure here keeps the test body from running without a device.
    ASSERT_TRUE(device.Ready());
  }

  std::unique_ptr<DoorProcess> StartOnDevice() {
    return std::make_unique<DoorProcess>(folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0", "-SILENT"},
                                         std::vector<std::string>{"DINORO_COM1=" + device.Name()});
  }

  DoorFolder folder;
  test_support::StandInDevice device;
};

// Both endings run in turn on the fixture's one device, so the second round also starts from
// whatever settings the first door left.
TEST_F(SerialLineTest, TheDeviceGetsBackExactlyItsSettingsAfterQuitAndAfterAHangUpSignal) {
  enum class Way { kQuit, kHangUpSignal };
  const struct {
    const char* name;
    Way way;
    int errorlevel;
  } cases[] = {{"Q", Way::kQuit, 0}, {"SIGHUP", Way::kHangUpSignal, 1}};
  for (const auto& c : cases) {
    auto door = StartOnDevice();
    e2e::CallerDescriptor caller(dup(device.Caller()));
    ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt)) << c.name;
    // Compared only after the prompt has arrived: by then the door has the line open, while an
    // earlier look could still find the old settings.
    EXPECT_NE(device.Current(), device.Found()) << c.name << ": raw while the door runs";
    if (c.way == Way::kQuit) {
      caller.Send("\r");
      ASSERT_TRUE(caller.WaitForBytes(kMainScreenEnd)) << c.name;
      caller.Send("q");
      ASSERT_TRUE(caller.WaitForBytes("Returning to BBS, please wait...")) << c.name;
    } else {
      kill(door->pid(), SIGHUP);
    }
    EXPECT_EQ(door->WaitForExit(), c.errorlevel) << c.name;
    // Read only after the door's exit has been waited for, since a door still ending might not
    // have put the settings back yet.
    EXPECT_EQ(device.Current(), device.Found()) << c.name;
  }
}

TEST_F(SerialLineTest, ADeviceThatCannotBeOpenedEndsTheDoorWithAMessageOnce) {
  DoorProcess door(folder.path(), {"-B", "38400", "-P", "0"}, {std::string("DINORO_COM1=") + kMissingDevice});
  EXPECT_EQ(door.WaitForExit(), 1);
  std::string shown = kMissingDeviceMessage;
  // The terminal turns each line feed into CR LF, so the expected text gets the same. In "a\nb"
  // the feed is at 1; the insert moves it to 2, and the search resumes at 3. A step of one would
  // find the same feed forever.
  for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos; at += 2) shown.insert(at, "\r");
  // Comparing the whole output also catches a second copy of the message, one for each stream.
  EXPECT_EQ(door.Output(), shown) << "standard output and error are one terminal here";
}

TEST_F(SerialLineTest, ADeviceThatCannotBeOpenedIsReportedOnStandardErrorAndOutput) {
  test_support::TempDirectory streams;
  // Forked by hand so that standard output and error go to separate files.
  pid_t door = fork();
  if (door == 0) {
    // 127 tells a failed setup from the door's own errorlevel 1, and _exit keeps the child from
    // running the test program's exit handlers.
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    int output = open((streams / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int error = open((streams / "error").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(output, 1);
    dup2(error, 2);
    // Must come before execl, which hands on the current environment.
    setenv("DINORO_COM1", kMissingDevice, 1);
    execl(DINORO_BINARY, DINORO_BINARY, "-B", "38400", "-P", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(door, &status, 0), door);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Files get plain line feeds, so the message is compared unchanged.
  EXPECT_EQ(test_support::ReadFile(streams / "output"), kMissingDeviceMessage);
  EXPECT_EQ(test_support::ReadFile(streams / "error"), kMissingDeviceMessage);
}

}  // namespace
