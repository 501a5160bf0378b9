// Slow and full lines: the pause and stop keys of a screen file act while
// the line is still taking it (a stop leaves at most what the line holds
// and one line; a pause holds at once and the next key goes on, also in a
// file of one piece), and a caller reading slowly but steadily is never
// taken for a lost carrier. Each on a handed-over socket with small buffers
// and on a pseudo-terminal, read by the test at the pace it chooses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
using e2e::kEnterPromptPlace;
using e2e::SocketCaller;

// Asked of both ends of the socket: the system's least (the socket then
// holds about 4 KiB), and 4 KiB (which the system doubles).
constexpr int kLeastSocketBuffer = 2048;
constexpr int kSocketBuffer4KiB = 4096;
constexpr size_t kLongestScreenLine = 255;  // the most one read of a screen file takes

void Pause(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// A screen file about the size asked for, of numbered rows of 2,000 bytes:
// fewer line ends than a screenful, so no page prompt comes.
std::string NumberedScreen(size_t size) {
  std::string text;
  for (int number = 1; text.size() < size; ++number) {
    std::string row = "row " + std::to_string(number) + " ";
    row.resize(1998, '.');
    text += row + "\r\n";
  }
  return text;
}

// What the caller got of the screen file: from its first byte (after the
// clear before it) up to the prompt behind it, or to the end.
std::string ScreenPart(const std::string& received) {
  const size_t start = received.find("row 1 ");
  if (start == std::string::npos) return "";
  return received.substr(start, received.find(kEnterPromptPlace, start) - start);
}

// The caller's end of the line under test, read only when the test says.
class SlowCaller {
 public:
  enum class Kind { kSocket, kPseudoTerminal };

  SlowCaller(Kind kind, const DoorFolder& folder, int socket_buffer = kLeastSocketBuffer) : kind_(kind) {
    if (kind == Kind::kSocket) {
      socket_ = std::make_unique<SocketCaller>();
      const int size = socket_buffer;
      setsockopt(socket_->DoorEnd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
      setsockopt(socket_->Descriptor(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
      door_ = std::make_unique<DoorProcess>(
          folder.path(),
          std::vector<std::string>{"-B", "38400", "-P", "0", "-HANDLE", std::to_string(socket_->DoorEnd()), "-SILENT"});
      socket_->LetGoOfDoorEnd();
      descriptor_ = socket_->Descriptor();
    } else {
      door_ = std::make_unique<DoorProcess>(folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0"});
      descriptor_ = door_->CallerDescriptor();
    }
  }

  const char* Name() const { return kind_ == Kind::kSocket ? "socket" : "pseudo-terminal"; }
  DoorProcess& Door() { return *door_; }
  const std::string& Received() const { return received_; }

  void Type(const std::string& keys) { (void)!write(descriptor_, keys.data(), keys.size()); }
  // Types a key on a full line and reads nothing until it has reached the
  // door: a pseudo-terminal passes what the caller types on through the
  // kernel's own worker, and a line read at once may give the door room to
  // write before the key is there to see.
  void TypeOnAFullLine(const std::string& key) {
    Type(key);
    Pause(200);
  }

  // Reads at most limit bytes of what is there, waiting up to timeout_ms for
  // the first; false once the door's side has closed.
  bool ReadUpTo(size_t limit, int timeout_ms) {
    pollfd ready{descriptor_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return true;
    if (!(ready.revents & POLLIN)) return false;
    char buffer[4096];
    ssize_t count = read(descriptor_, buffer, std::min(limit, sizeof buffer));
    if (count > 0) received_.append(buffer, static_cast<size_t>(count));
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
  }
  // Reads everything that comes until nothing has come for quiet_ms.
  void ReadUntilQuiet(int quiet_ms) {
    for (size_t before = SIZE_MAX; before != received_.size();) {
      before = received_.size();
      if (!ReadUpTo(SIZE_MAX, quiet_ms)) return;
    }
  }
  // Reads at full speed until the bytes have come; false at the deadline.
  bool ReadUntil(const std::string& bytes, int deadline_ms = e2e::kDefaultDeadlineMs) {
    const long deadline = NowMs() + deadline_ms;
    while (received_.find(bytes) == std::string::npos) {
      if (NowMs() >= deadline || !ReadUpTo(SIZE_MAX, 50)) return received_.find(bytes) != std::string::npos;
    }
    return true;
  }
  // Waits until the door has begun to write and then for the line to fill.
  void WaitUntilFull() {
    pollfd ready{descriptor_, POLLIN, 0};
    poll(&ready, 1, e2e::kDefaultDeadlineMs);
    Pause(500);
  }
  // Measures what the line holds: with the line full and the door stopped,
  // all that can be read.
  size_t FillAndMeasureWhatTheLineHolds() {
    WaitUntilFull();
    kill(door_->pid(), SIGSTOP);
    ReadUntilQuiet(300);
    const size_t held = received_.size();
    kill(door_->pid(), SIGCONT);
    return held;
  }

 private:
  Kind kind_;
  std::unique_ptr<SocketCaller> socket_;
  std::unique_ptr<DoorProcess> door_;
  int descriptor_ = -1;
  std::string received_;
};

class SlowLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1)});
    folder.Write("help.ans", "help\r\n");
  }
  DoorFolder folder;
};

constexpr SlowCaller::Kind kBothLines[] = {SlowCaller::Kind::kSocket, SlowCaller::Kind::kPseudoTerminal};

// What a line of this kind holds, measured on doors that are stopped with it
// full: the most of three, as a busy machine may leave a measuring door a
// little short of a full line (a pseudo-terminal's room also depends on how
// its writes fell).
size_t MeasureWhatTheLineHolds(SlowCaller::Kind kind, const DoorFolder& folder) {
  size_t holds = 0;
  for (int measure = 0; measure < 3; ++measure) {
    SlowCaller measuring(kind, folder);
    holds = std::max(holds, measuring.FillAndMeasureWhatTheLineHolds());
  }
  return holds;
}

TEST_F(SlowLinesTest, AStopKeyOnAFullLineLeavesWhatTheLineHoldsAndOneLine) {
  const std::string screen = NumberedScreen(40000);
  folder.Write("dnr.ans", screen);
  for (SlowCaller::Kind kind : kBothLines) {
    const size_t holds = MeasureWhatTheLineHolds(kind, folder);
    SlowCaller caller(kind, folder);
    ASSERT_GT(holds, 0u) << caller.Name();
    caller.WaitUntilFull();  // the door waits for room
    caller.TypeOnAFullLine("s");
    ASSERT_TRUE(caller.ReadUntil(kEnterPromptPlace)) << caller.Name();
    const std::string shown = ScreenPart(caller.Received());
    EXPECT_EQ(shown, screen.substr(0, shown.size())) << caller.Name() << ": the file's first bytes";
    EXPECT_LE(shown.size(), holds + kLongestScreenLine) << caller.Name() << ": the line held " << holds;
    caller.Type("\r");
    EXPECT_TRUE(caller.ReadUntil("Help")) << caller.Name() << ": the call goes on";
  }
}

TEST_F(SlowLinesTest, APauseKeyHoldsAtOnceAndTheNextKeyGoesOnAlsoInAFileOfOnePiece) {
  // On the socket a file of one piece (up to 8 KiB) is larger than what the
  // line holds; the pseudo-terminal holds more than such a file.
  const struct {
    SlowCaller::Kind kind;
    size_t size;
  } cases[] = {{SlowCaller::Kind::kSocket, 8000}, {SlowCaller::Kind::kPseudoTerminal, 40000}};
  for (const auto& c : cases) {
    const std::string screen = NumberedScreen(c.size);
    folder.Write("dnr.ans", screen);
    const size_t holds = MeasureWhatTheLineHolds(c.kind, folder);
    SlowCaller caller(c.kind, folder);
    ASSERT_LT(holds + kLongestScreenLine, screen.size()) << caller.Name();
    caller.WaitUntilFull();
    caller.TypeOnAFullLine("p");
    caller.ReadUntilQuiet(1000);
    EXPECT_EQ(caller.Received().find(kEnterPromptPlace), std::string::npos) << caller.Name() << ": held";
    EXPECT_LE(ScreenPart(caller.Received()).size(), holds + kLongestScreenLine) << caller.Name();
    caller.Type("x");
    ASSERT_TRUE(caller.ReadUntil(kEnterPromptPlace)) << caller.Name() << ": the key after the pause goes on";
    EXPECT_EQ(ScreenPart(caller.Received()), screen) << caller.Name() << ": nothing lost";
    caller.Type("\r");
    EXPECT_TRUE(caller.ReadUntil("Help")) << caller.Name();
  }
}

// The host's own descriptor on the door's pseudo-terminal shares its open
// file description with the door's handles: a flag set there is the host's.
// Each of the door's writes is slowed down by strace, so that a flag set
// around a write is seen, and the door is killed during one.
TEST_F(SlowLinesTest, TheCallersHandleIsNeverMadeNonBlockingNotEvenByADoorKilledMidWrite) {
  folder.Write("dnr.ans", NumberedScreen(4000));
  int primary = -1;
  int secondary = -1;
  ASSERT_EQ(openpty(&primary, &secondary, nullptr, nullptr, nullptr), 0);
  const pid_t tracer = fork();
  if (tracer == 0) {
    setpgid(0, 0);  // the tracer and the door, killed together
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    for (int handle = 0; handle <= 2; ++handle) dup2(secondary, handle);
    unsetenv("DINORO_LOG");
    execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write,sendto", "-e",
           "inject=write,sendto:delay_enter=300000", DINORO_BINARY, "-B", "38400", "-P", "0", nullptr);
    _exit(127);
  }
  ASSERT_GT(tracer, 0);
  fcntl(primary, F_SETFL, O_NONBLOCK);
  std::string received;
  bool ever_non_blocking = false;
  for (long end = NowMs() + 20000; NowMs() < end && received.find("row 1 ") == std::string::npos;) {
    ever_non_blocking = ever_non_blocking || (fcntl(secondary, F_GETFL) & O_NONBLOCK) != 0;
    char buffer[4096];
    const ssize_t count = read(primary, buffer, sizeof buffer);
    if (count > 0) received.append(buffer, static_cast<size_t>(count));
    Pause(5);
  }
  ASSERT_NE(received.find("row 1 "), std::string::npos) << "the door wrote its title (is strace installed?)";
  // The title's write is under way now: kill the door (and its tracer) in it.
  kill(-tracer, SIGKILL);
  waitpid(tracer, nullptr, 0);
  Pause(100);
  EXPECT_FALSE(ever_non_blocking) << "seen while the door wrote";
  EXPECT_EQ(fcntl(secondary, F_GETFL) & O_NONBLOCK, 0) << "left behind by the door killed in a write";
  close(primary);
  close(secondary);
}

// A caller who takes 240 bytes a second: the line is alive while it takes
// any, however long a wait for room lasts. Both lines are read at once.
TEST_F(SlowLinesTest, AReaderOf240BytesASecondSeesAScreenOf40KilobytesToItsEnd) {
  const std::string screen = NumberedScreen(40000);
  folder.Write("dnr.ans", screen);
  SlowCaller socket(SlowCaller::Kind::kSocket, folder, kSocketBuffer4KiB);
  SlowCaller terminal(SlowCaller::Kind::kPseudoTerminal, folder);
  constexpr int kTickMs = 100;
  constexpr size_t kBytesPerTick = 24;
  const long end = NowMs() + 300000;
  bool socket_done = false;
  bool terminal_done = false;
  while ((!socket_done || !terminal_done) && NowMs() < end) {
    const long tick = NowMs();
    for (SlowCaller* caller : {&socket, &terminal}) {
      bool& done = caller == &socket ? socket_done : terminal_done;
      if (done) continue;
      // A line the door has closed (a lost carrier) brings nothing more.
      done = !caller->ReadUpTo(kBytesPerTick, 0) || caller->Received().find(kEnterPromptPlace) != std::string::npos;
    }
    Pause(static_cast<int>(std::max(0L, kTickMs - (NowMs() - tick))));
  }
  for (SlowCaller* caller : {&socket, &terminal}) {
    EXPECT_EQ(ScreenPart(caller->Received()), screen) << caller->Name();
    EXPECT_NE(caller->Received().find(kEnterPromptPlace), std::string::npos) << caller->Name() << ": the display ended";
    caller->Type("\r");
    EXPECT_TRUE(caller->ReadUntil("Help")) << caller->Name() << ": the call goes on";
    caller->Type("Q");
    EXPECT_EQ(caller->Door().WaitForExit(), 0) << caller->Name();
  }
}

}  // namespace
