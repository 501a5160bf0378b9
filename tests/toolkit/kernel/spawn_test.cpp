// DoorSpawn and DoorSpawnArgs: words and DOS paths of the command line, the
// line let go and taken back around the child, the child's handles, and
// the keys typed meanwhile dropped, and the caller's time limit acting
// while a child runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/kernel_session.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/output/drawing.hpp"

namespace {

using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

// A line over one end of a socket pair that hands that end to children and
// records what the toolkit did to it, in order.
class ChildLine final : public toolkit::Line {
 public:
  // The strings and the descriptor are borrowed: the line closes nothing, and calls must outlive
  // it because the toolkit owns the line while the test reads the log.
  ChildLine(int descriptor, bool for_children, std::string* calls)
      : descriptor_(descriptor), for_children_(for_children), calls_(calls) {}
  bool Write(const uint8_t*, size_t) override { return true; }
  // Only a read that finds something is logged. A quiet line returns 0 and leaves no trace, so a
  // "read;" in calls means bytes or the end of the stream were there. End of stream and a failed
  // read both give -1.
  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    pollfd ready{descriptor_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return 0;
    ssize_t count = read(descriptor_, buffer, capacity);
    *calls_ += "read;";
    return count > 0 ? static_cast<int>(count) : -1;
  }
  // The timeout goes into the log so that a test also pins how long the toolkit is ready to wait
  // for output to leave.
  void Drain(int timeout_ms) override { *calls_ += "drain " + std::to_string(timeout_ms) + ";"; }
  void Release() override { *calls_ += "release;"; }
  void BeginChildTalk() override { *calls_ += "talk;"; }
  void Reacquire() override { *calls_ += "reacquire;"; }
  // With for_children false the line answers -1, meaning it has no descriptor a child could talk
  // through.
  int ChildDescriptor() const override { return for_children_ ? descriptor_ : -1; }

 private:
  int descriptor_;
  bool for_children_;
  std::string* calls_;
};

class DoorSpawnTest : public test_support::KernelSession {
 protected:
  void SetUp() override {
    StartSession(test_support::Mode::kLocal);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    previous_path = std::getenv("PATH");
    setenv("PATH", (bin.path() + ":" + previous_path).c_str(), 1);
    // Writes its arguments, one per line, into the file that ARGS_TO names.
    WriteFile(bin / "argdump", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$ARGS_TO\"\n");
    chmod((bin / "argdump").c_str(), 0755);
  }
  void TearDown() override {
    setenv("PATH", previous_path.c_str(), 1);
    close(pair[0]);
    close(pair[1]);
    KernelSession::TearDown();
  }
  // Puts a ChildLine on the toolkit.
  void UseChildLine(bool for_children) {
    toolkit::SetCurrentLine(std::make_unique<ChildLine>(pair[0], for_children, &calls));
  }
  // What the caller's end of the line has received so far.
  std::string CallerReceived() {
    std::string received;
    char buffer[256];
    pollfd ready{pair[1], POLLIN, 0};
    while (poll(&ready, 1, 0) > 0) {
      ssize_t count = read(pair[1], buffer, sizeof buffer);
      if (count <= 0) break;
      received.append(buffer, static_cast<size_t>(count));
    }
    return received;
  }

  // pair[0] is the door's end, which ChildLine wraps; pair[1] plays the caller.
  int pair[2] = {-1, -1};
  std::string calls;
  std::string previous_path;
  TempDirectory bin;
};

// ARGDUMP runs the lower-case script, and .\packet\pizza.dnr takes the case of the file on disk,
// ./packet/PIZZA.DNR. Two spaces or a tab separate words without making empty ones. The last three
// words arrive literally, which shows that no shell expands or splits the line.
TEST_F(DoorSpawnTest, SplitsAtBlanksAndTurnsDosPathsIntoNativeOnes) {
  TempDirectory door;
  mkdir((door / "packet").c_str(), 0777);
  mkdir((door / "temp").c_str(), 0777);
  mkdir((door / "temp/3").c_str(), 0777);
  WriteFile(door / "packet/PIZZA.DNR", "");
  test_support::CurrentDirectoryScope inside(door.path());
  setenv("ARGS_TO", (door / "args").c_str(), 1);
  EXPECT_EQ(DoorSpawn("ARGDUMP  .\\packet\\pizza.dnr\t.\\temp\\3 *.* ; $(x)"), 0);
  EXPECT_EQ(ReadFile(door / "args"), "[./packet/PIZZA.DNR]\n[./temp/3]\n[*.*]\n[;]\n[$(x)]\n");
  unsetenv("ARGS_TO");
}

TEST_F(DoorSpawnTest, ArgumentVectorAndExitCodes) {
  const char* const arguments[] = {"sh", "-c", "exit 5", nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "sh", arguments, nullptr), 5);
  const char* const missing[] = {"DSZ-missing", "port", "1", nullptr};
  // LastError is cleared before each failing call, so a value left by the one before cannot
  // satisfy the check.
  LastError = 0;
  EXPECT_EQ(DoorSpawnArgs(0, "DSZ-missing", missing, nullptr), -1);
  EXPECT_EQ(LastError, kErrorFileNotFound);
  LastError = 0;
  EXPECT_EQ(DoorSpawnArgs(1, "sh", arguments, nullptr), -1);  // only waiting is offered
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  EXPECT_EQ(DoorSpawn(""), -1);
  EXPECT_EQ(DoorSpawn("   "), -1);
  EXPECT_EQ(DoorSpawn(nullptr), -1);
}

TEST_F(DoorSpawnTest, ChildTalksThroughTheLineItHandsOut) {
  UseChildLine(true);
  const char* const arguments[] = {"sh", "-c", "read reply; printf 'got %s' \"$reply\"; echo oops >&2", nullptr};
  // The answer is written before the child starts and waits in the socket until the child reads it
  // as standard input. The child takes all four bytes, so nothing is left over and the log below
  // has no "read;".
  ASSERT_EQ(write(pair[1], "yes\n", 4), 4);
  EXPECT_EQ(DoorSpawnArgs(0, "sh", arguments, nullptr), 0);
  EXPECT_EQ(CallerReceived(), "got yes");  // standard error is not sent to the caller
  EXPECT_EQ(calls, "drain 10000;release;talk;reacquire;");
}

TEST_F(DoorSpawnTest, TheDriverIsToldTheDoorsInactivityTimeoutInPlaceOfTheHostsSetting) {
  UseChildLine(true);
  // Whatever the host set, the driver is told the timeout the door runs with.
  setenv("DINORO_INACTIVITY", "not a number", 1);
  const char* const arguments[] = {"sh", "-c",
                                   "printf '%s|' \"$DINORO_INACTIVITY\"; env | grep -c DINORO_INACTIVITY=", nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "sh", arguments, nullptr), 0);
  unsetenv("DINORO_INACTIVITY");
  EXPECT_EQ(CallerReceived(), std::to_string(toolkit::InactivityTimeoutSeconds()) + "|1\n");
  // An environment the door gives is the child's as it stands.
  char given[] = "DINORO_INACTIVITY=7";
  char* const environment[] = {given, nullptr};
  const char* const shown[] = {"/bin/sh", "-c", "printf '%s' \"$DINORO_INACTIVITY\"", nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "/bin/sh", shown, environment), 0);
  EXPECT_EQ(CallerReceived(), "7");
}

// The shell looks at its own three handles and exits with 9 if one leads elsewhere, so status 0
// proves all three. The talk step is still made, even though the line has no descriptor to give.
TEST_F(DoorSpawnTest, WithoutAChildDescriptorTheChildSeesOnlyDevNull) {
  UseChildLine(false);
  const char* const arguments[] = {
      "sh", "-c", "for n in 0 1 2; do [ \"$(readlink /proc/$$/fd/$n)\" = /dev/null ] || exit 9; done; echo hidden",
      nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "sh", arguments, nullptr), 0);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_EQ(calls, "drain 10000;release;talk;reacquire;");
}

TEST_F(DoorSpawnTest, ArchiversRunThroughDoorSpawnNeverGetTheCallersLine) {
  UseChildLine(true);
  // On /dev/null the script's read fails at once, so "exit 8" is skipped; had it got this "y", the
  // status would be 8. The bytes stay in the socket and account for the "read;" that follows
  // "reacquire;" in the log.
  ASSERT_EQ(write(pair[1], "y\n", 2), 2);  // an answer the caller typed must not reach a question
  const std::string script = bin / "nulls";
  WriteFile(script,
            "#!/bin/sh\nfor n in 0 1 2; do [ \"$(readlink /proc/$$/fd/$n)\" = /dev/null ] || exit 9; done\n"
            "read answer && exit 8; echo hidden\n");
  chmod(script.c_str(), 0755);
  EXPECT_EQ(DoorSpawn("NULLS a b"), 0);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_EQ(calls, "drain 10000;release;reacquire;read;") << "the line is let go, but not handed out";
}

TEST_F(DoorSpawnTest, KeysTypedDuringTheChildAreDropped) {
  UseChildLine(true);
  // Two places can hold stale keys: the toolkit's queue, filled here before the spawn, and the
  // socket, filled below. Both must be empty afterwards.
  toolkit::QueueKey('x');
  const char* const arguments[] = {"true", nullptr};
  ASSERT_EQ(write(pair[1], "ZZZZ", 4), 4);  // typed while the child runs, which reads nothing
  EXPECT_EQ(DoorSpawnArgs(0, "true", arguments, nullptr), 0);
  EXPECT_FALSE(toolkit::KeyWaiting());
  uint8_t left[8];
  // This read finds nothing and so adds nothing to the log; the single "read;" expected below is
  // the toolkit's own, made after it took the line back.
  EXPECT_EQ(toolkit::CurrentLine()->Read(left, sizeof left, 0), 0);
  EXPECT_EQ(calls, "drain 10000;release;talk;reacquire;read;");
}

TEST_F(DoorSpawnTest, LocalModeRunsTheChildOnDevNull) {
  // The test command is the shell's last, so its result becomes the exit status: 0 only if
  // standard output leads to /dev/null.
  const char* const arguments[] = {"sh", "-c", "[ \"$(readlink /proc/$$/fd/1)\" = /dev/null ]", nullptr};
  EXPECT_EQ(DoorSpawnArgs(0, "sh", arguments, nullptr), 0);
}

TEST_F(DoorSpawnTest, TheCallersTimeLimitEndsAChildAndThenTheDoor) {
  platform::SetMonotonicClockForTest(1000);
  DoorControl.TimeLeft = 1;
  toolkit::StartKernelForTest();
  platform::SetMonotonicClockForTest(1000 + 59);  // one second left
  const char* const arguments[] = {"sleep", "30", nullptr};
  const long start = time(nullptr);
  EXPECT_EQ(DoorSpawnArgs(0, "sleep", arguments, nullptr), 128 + SIGTERM);
  EXPECT_LT(time(nullptr) - start, 10) << "the child was ended at the limit, not left to run its 30 seconds";
  platform::SetMonotonicClockForTest(1000 + 60);
  EXPECT_EQ(test_support::RunUntilExit([] { DoorKernel(); }), 3);
  platform::SetMonotonicClockForTest(-1);
}

}  // namespace
