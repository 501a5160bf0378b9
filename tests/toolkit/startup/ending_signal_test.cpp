// Ending signals and stuck callers on a real socket line: a signal that came
// just before a wait ends the wait at once and the door with errorlevel 1,
// whatever the signal and whatever the wait (a key, a sleep, a write to a
// caller who stopped reading, the drop of typed-ahead input); a write to a
// caller who stopped reading gives up at the stall limit and at the time
// limit, and leaves the descriptor's blocking mode as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/descriptor_line.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line_output.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace {

using test_support::RunUntilExit;

// Far more than a socket or a terminal holds.
const std::string kScreenful(4 << 20, 'x');

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

class EndingSignalTest : public test_support::ToolkitSession {
 protected:
  void SetUp() override {
    toolkit::InstallEndingSignalHandlers();
    StartSession(test_support::Mode::kAnsi);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    toolkit::SetCurrentLine(toolkit::OpenDescriptorLine(ends[0], ends[0], false));
    line = nullptr;  // the recording line has gone
  }
  void TearDown() override {
    platform::SetMonotonicClockForTest(-1);
    ToolkitSession::TearDown();  // forgets the signal, drops the line
    close(ends[0]);
    close(ends[1]);
  }

  int ends[2] = {-1, -1};  // the door's end, the caller's end (never read)
};

TEST_F(EndingSignalTest, ASignalThatCameJustBeforeAWaitEndsItAtOnceWithErrorlevelOne) {
  const struct {
    const char* name;
    std::function<void()> wait;
  } waits[] = {
      {"key wait", [] { toolkit::WaitForInput(2000); }},
      {"DoorGetKey", [] { DoorGetKey(true); }},
      {"DoorSleep", [] { DoorSleep(2000); }},
      {"write to a caller who stopped reading", [] { toolkit::SendToCaller(kScreenful.data(), kScreenful.size()); }},
      {"typed-ahead input dropped",
       [] {
         toolkit::CurrentLine()->DiscardInput(2000, 3000);
         toolkit::WaitForInput(2000);
       }},
  };
  for (int signal_number :
       {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGSYS, SIGTRAP, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX}) {
    for (const auto& wait : waits) {
      raise(signal_number);
      const long start = NowMs();
      EXPECT_EQ(RunUntilExit(wait.wait), 1) << wait.name << ", signal " << signal_number;
      // Meant to be immediate (see bench/ for the figure); loose for a busy machine.
      EXPECT_LT(NowMs() - start, 500) << wait.name << ", signal " << signal_number;
      StartSession(test_support::Mode::kAnsi);
      toolkit::SetCurrentLine(toolkit::OpenDescriptorLine(ends[0], ends[0], false));
      line = nullptr;
    }
  }
}

TEST_F(EndingSignalTest, AFileSizeLimitReachedEndsNothing) {
  raise(SIGXFSZ);
  EXPECT_EQ(toolkit::PendingEndingSignal(), 0);
  EXPECT_EQ(RunUntilExit([] { DoorSleep(10); }), -1) << "the door goes on";
}

TEST_F(EndingSignalTest, ACallerWhoStoppedReadingIsEndedByTheTimeLimit) {
  platform::SetMonotonicClockForTest(1000);
  DoorControl.TimeLeft = 10;
  toolkit::StartKernelForTest();
  platform::SetMonotonicClockForTest(1000 + 600);  // the limit passes while the door writes
  EXPECT_EQ(RunUntilExit([] { toolkit::SendToCaller(kScreenful.data(), kScreenful.size()); }), 3);
}

// A descriptor of each kind a line or a console writes to, with its reader
// that never reads.
struct FullDescriptor {
  const char* name;
  int writer;
  int reader;
};

std::vector<FullDescriptor> DescriptorsOfEachKind() {
  std::vector<FullDescriptor> kinds;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) kinds.push_back({"socket", pair[0], pair[1]});
  if (pipe2(pair, O_CLOEXEC) == 0) kinds.push_back({"pipe", pair[1], pair[0]});
  int primary = -1;
  int secondary = -1;
  if (openpty(&primary, &secondary, nullptr, nullptr, nullptr) == 0) {
    kinds.push_back({"pseudo-terminal", secondary, primary});
  }
  return kinds;
}

TEST(WriteFullyTest, AFullDescriptorGivesUpAtTheStallLimitAndStaysBlocking) {
  for (const FullDescriptor& kind : DescriptorsOfEachKind()) {
    const long start = NowMs();
    EXPECT_FALSE(toolkit::WriteFully(toolkit::OutputDescriptor(kind.writer),
                                     reinterpret_cast<const uint8_t*>(kScreenful.data()), kScreenful.size(), 200))
        << kind.name;
    long took = NowMs() - start;
    EXPECT_GE(took, 200) << kind.name;
    EXPECT_LT(took, 2000) << kind.name;
    EXPECT_EQ(fcntl(kind.writer, F_GETFL) & O_NONBLOCK, 0)
        << kind.name << ": the host and the protocol driver share the descriptor, and expect it blocking";
    close(kind.writer);
    close(kind.reader);
  }
}

}  // namespace
