// Downloads as a remote caller receives them: the door packs the picked
// restaurant's packet (its five screens and temp.dat) and sends it with the
// protocol the caller chose, on the pseudo-terminal line (standard handles),
// on a handed-over socket and on a pseudo-terminal standing in for a serial
// device. A real lrzsz receiver, connected to the
// caller's end of the line as a caller's terminal program connects it, takes
// it and ends on its own; the test's side never speaks for it. The door then
// shows its result and keeps waiting at its Enter prompt: nothing the
// receiver sent answers the prompt or presses a hot key.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/terminal_settings.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::SocketCaller;

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
constexpr char kBeginTransfer[] = "Begin your transfer now, or press [Ctrl]-[X] several times to abort.\n\r";
constexpr char kZmodemRequest[] = "**\x18" "B00";

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The name and state of a process and its parent, from /proc.
bool ProcessStatus(pid_t process, std::string* name, char* state, pid_t* parent) {
  // Read with plain calls: the process may end while it is read, and a
  // stream would throw on that read error.
  int descriptor = open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  char buffer[512];
  ssize_t count = read(descriptor, buffer, sizeof buffer - 1);
  close(descriptor);
  if (count <= 0) return false;
  std::string text(buffer, static_cast<size_t>(count));
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size()) return false;
  *name = text.substr(open + 1, close - open - 1);
  *state = text[close + 2];
  *parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
  return true;
}

bool DescendsFrom(pid_t process, pid_t ancestor) {
  for (int depth = 0; depth < 8 && process > 1; ++depth) {
    std::string name;
    char state = 0;
    if (!ProcessStatus(process, &name, &state, &process)) return false;
    if (process == ancestor) return true;
  }
  return false;
}

// The door's sender (sz, sx or sb), once it runs; with listening, once it
// also sleeps waiting for the receiver (an XModem or YModem receiver's first
// request would otherwise be flushed away by the sender's start). -1 at the
// deadline.
pid_t FindSender(const DoorProcess& door, const char* sender, bool listening) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 10) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      pid_t process = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
      std::string name;
      char state = 0;
      pid_t parent = 0;
      if (process > 0 && ProcessStatus(process, &name, &state, &parent) && name == sender &&
          (!listening || state == 'S') && DescendsFrom(process, door.pid())) {
        return process;
      }
    }
    usleep(10000);
  }
  return -1;
}

// Moves what is waiting on one descriptor to the other.
bool Forward(int from, int to) {
  char buffer[4096];
  ssize_t count = read(from, buffer, sizeof buffer);
  if (count <= 0) return false;
  for (ssize_t sent = 0; sent < count;) {
    ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(count - sent));
    if (wrote > 0) {
      sent += wrote;
    } else if (wrote < 0 && errno == EAGAIN) {
      usleep(1000);
    } else {
      return false;
    }
  }
  return true;
}

// The caller's end of the door's line, whichever line it is: what the
// caller types, every byte the door sends, and the descriptor a terminal
// program connects its receiver to.
class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  virtual int Descriptor() const = 0;
  virtual void Send(const std::string& keys) = 0;
  virtual size_t Mark() const = 0;
  virtual bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) = 0;
  virtual std::string Since(size_t mark) const = 0;
};

// The pseudo-terminal's master side: the door's standard handles are the line.
class TerminalCaller final : public CallerEnd {
 public:
  explicit TerminalCaller(DoorProcess& door) : door_(door) {}
  int Descriptor() const override { return door_.CallerDescriptor(); }
  void Send(const std::string& keys) override { door_.Send(keys); }
  size_t Mark() const override { return door_.Mark(); }
  bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) override {
    return door_.WaitForBytes(bytes, mark, deadline_ms);
  }
  std::string Since(size_t mark) const override { return door_.OutputSince(mark); }

 private:
  DoorProcess& door_;
};

// A handed-over socket without telnet handling (the door runs with
// -HANDLE n), or a stand-in serial device (DINORO_COM1).
class DescriptorEnd final : public CallerEnd {
 public:
  explicit DescriptorEnd(e2e::CallerDescriptor& end) : end_(end) {}
  int Descriptor() const override { return end_.Descriptor(); }
  void Send(const std::string& keys) override { end_.Send(keys); }
  size_t Mark() const override { return end_.Mark(); }
  bool WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) override {
    return end_.WaitForBytes(bytes, mark, deadline_ms);
  }
  std::string Since(size_t mark) const override { return end_.Since(mark); }

 private:
  e2e::CallerDescriptor& end_;
};

// How long a receiver may take to end on its own after its sender has
// started: far beyond a transfer of the test's packet, short of the
// receivers' long retry chains.
constexpr int kReceiverDeadlineMs = 20000;

// Runs the receiver in the directory, as the caller's terminal program does:
// a socket pair to it, relayed to the caller's end of the line until the
// receiver ends on its own. Nothing is sent on its behalf. The receiver's
// exit code; -1 when it had to be ended at the deadline.
int Receive(CallerEnd& caller, pid_t sender, const std::string& directory, const std::vector<std::string>& command) {
  int ends[2];
  if (sender < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  pid_t receiver = fork();
  if (receiver == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  const int line = caller.Descriptor();
  int status = 0;
  pid_t ended = 0;
  bool relaying = true;
  for (int waited = 0; waited < kReceiverDeadlineMs && (ended = waitpid(receiver, &status, WNOHANG)) == 0; waited += 20) {
    pollfd sides[2] = {{line, POLLIN, 0}, {ends[0], POLLIN, 0}};
    if (!relaying || poll(sides, 2, 20) <= 0) {
      if (!relaying) usleep(20000);
      continue;
    }
    // The receiver's end of file: it has ended, and is reaped above.
    if ((sides[0].revents & POLLIN) && !Forward(line, ends[0])) relaying = false;
    if ((sides[1].revents & (POLLIN | POLLHUP)) && !Forward(ends[0], line)) relaying = false;
  }
  // What the receiver wrote before it ended (its last acknowledgement) still
  // goes to the line, as a terminal program passes it on.
  for (pollfd side{ends[0], POLLIN, 0}; relaying && poll(&side, 1, 0) > 0 && Forward(ends[0], line);) {
  }
  close(ends[0]);
  if (ended != receiver) {
    kill(receiver, SIGKILL);
    waitpid(receiver, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names an archive lists, one per line, sorted.
std::string ListedNames(const std::string& archive) {
  test_support::TempDirectory out;
  Shell("unzip -Z1 '" + archive + "' 2>/dev/null | sort > '" + out.path() + "/names'");
  return test_support::ReadFile(out / "names");
}

// Screen bytes that a protocol must carry through as they are: byte 255
// (telnet's IAC), CR NUL and CR LF, a run of CAN (five end a ZModem
// session), XON, XOFF and DLE, among bytes that do not compress, so that the
// packer stores them and they reach the line unchanged.
const char* const kSensitiveRuns[] = {"\xff\xff\xff", "\r\0", "\r\n", "\x18\x18\x18\x18\x18\x18", "\x11\x13\x10",
                                      "**\x18" "B00"};
constexpr size_t kSensitiveRunLengths[] = {3, 2, 2, 6, 3, 6};

std::string SensitiveScreen() {
  std::string bytes;
  uint32_t state = 12345;
  for (int block = 0; block < 24; ++block) {
    for (int i = 0; i < 200; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    const size_t run = static_cast<size_t>(block) % std::size(kSensitiveRuns);
    bytes.append(kSensitiveRuns[run], kSensitiveRunLengths[run]);
  }
  return bytes;
}

// Never among what the door sends: waiting for it reads for the whole time.
constexpr char kNeverSent[] = "\x01\x02\x03 never sent";
// How long the door must still wait at its Enter prompt after a transfer.
constexpr int kStillWaitingMs = 3000;

enum class LineKind { kPseudoTerminal, kSocketHandle, kSerialDevice };

const char* NameOf(LineKind kind) {
  switch (kind) {
    case LineKind::kPseudoTerminal: return "PseudoTerminal";
    case LineKind::kSocketHandle: return "SocketHandle";
    case LineKind::kSerialDevice: return "SerialDevice";
  }
  return "";
}
void PrintTo(LineKind kind, std::ostream* out) { *out << NameOf(kind); }

struct ProtocolCase {
  const char* name;
  const char* key;
  std::vector<std::string> receiver;
  const char* sender;
  bool announces;  // ZModem's sender announces itself; the others wait for the receiver
};

// How the sysop's log names the line of the kind (up to its descriptor or device).
const char* LoggedLineKind(LineKind kind) {
  switch (kind) {
    case LineKind::kPseudoTerminal: return "standard handles";
    case LineKind::kSocketHandle: return "descriptor ";
    case LineKind::kSerialDevice: return "serial /";
  }
  return "";
}

void PrintTo(const ProtocolCase& protocol, std::ostream* out) { *out << protocol.name; }

const ProtocolCase kProtocols[] = {
    {"ZModem", "z", {"rz", "-q"}, "sz", true},
    {"XModem", "X", {"rx", "-q", "-c", "PIZZA.dnr"}, "sx", false},
    {"YModem", "Y", {"rb", "-q"}, "sb", false},
};

// The door with a picked restaurant whose packet holds the five screens,
// one of them full of protocol-sensitive bytes, on the line of the kind.
class DownloadTest : public ::testing::Test {
 protected:
  void Start(LineKind kind) {
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
    ASSERT_TRUE(folder.WritePacket("PIZZA", {{"host.ans", SensitiveScreen()}}));
    const char* path = std::getenv("PATH");
    std::vector<std::string> arguments = {"-B", "38400", "-P", "0"};
    std::vector<std::string> environment = {std::string("PATH=") + DINORO_SOURCE_DIR "/bin:" +
                                            (path != nullptr ? path : "")};
    std::unique_ptr<SocketCaller> socket;
    if (kind == LineKind::kSocketHandle) {
      socket = std::make_unique<SocketCaller>();
      arguments.insert(arguments.end(), {"-HANDLE", std::to_string(socket->DoorEnd()), "-SILENT"});
    } else if (kind == LineKind::kSerialDevice) {
      ASSERT_TRUE(device.Ready());
      arguments.push_back("-SILENT");
      environment.push_back("DINORO_COM1=" + device.Name());
    }
    door = std::make_unique<DoorProcess>(folder.path(), arguments, environment);
    if (socket != nullptr) socket->LetGoOfDoorEnd();
    if (kind == LineKind::kPseudoTerminal) {
      caller = std::make_unique<TerminalCaller>(*door);
    } else {
      line_end = socket != nullptr ? std::move(socket) : std::make_unique<e2e::CallerDescriptor>(dup(device.Caller()));
      caller = std::make_unique<DescriptorEnd>(*line_end);
    }
    Press("", "[ENTER]");
    Press("\r", kMainScreenEnd);
    Press("L", "Please Pick One");
    Press("\r", kMainScreenEnd);
  }

  void Press(const std::string& keys, const std::string& awaited) {
    const size_t mark = caller->Mark();
    caller->Send(keys);
    ASSERT_TRUE(caller->WaitForBytes(awaited, mark, e2e::kDefaultDeadlineMs)) << "after " << testing::PrintToString(keys);
  }

  // Chooses the protocol after the key that starts a download and runs the
  // receiver once the door's sender is there; the receiver's exit code.
  int Download(const char* key, const ProtocolCase& protocol) {
    Press(key, "Please select a protocol: ");
    Press(protocol.key, protocol.announces ? kZmodemRequest : kBeginTransfer);
    pid_t sender = FindSender(*door, protocol.sender, !protocol.announces);
    EXPECT_GT(sender, 0);
    return Receive(*caller, sender, received.path(), protocol.receiver);
  }

  // The door shows its result and then only its Enter prompt, and still
  // waits there a while later: nothing the receiver sent answered it.
  void ExpectResultAndStillWaiting(size_t mark) {
    ASSERT_TRUE(caller->WaitForBytes("File transfer successful.\n\r", mark, e2e::kDefaultDeadlineMs))
        << testing::PrintToString(caller->Since(mark));
    const size_t result = mark + caller->Since(mark).find("File transfer successful.\n\r");
    ASSERT_TRUE(caller->WaitForBytes("[ENTER]", result, e2e::kDefaultDeadlineMs));
    EXPECT_FALSE(caller->WaitForBytes(kNeverSent, result, kStillWaitingMs));
    const std::string shown = caller->Since(result);
    EXPECT_EQ(shown.substr(shown.size() - 7), "[ENTER]") << "after the prompt: " << testing::PrintToString(shown);
    EXPECT_EQ(shown.find("FILE NOT FOUND"), std::string::npos);
  }

  // The archive received, without XModem's padding (byte 26 filling the
  // last block; a zip archive ends in its comment length, two zero bytes).
  std::string ReceivedArchive(const std::string& name) const {
    std::string archive = test_support::ReadFile(received / name);
    while (!archive.empty() && archive.back() == '\x1a') archive.pop_back();
    return archive;
  }

  DoorFolder folder;
  test_support::StandInDevice device;
  std::unique_ptr<e2e::CallerDescriptor> line_end;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<CallerEnd> caller;
  test_support::TempDirectory received;
};

class PacketDownloadTest : public DownloadTest,
                           public ::testing::WithParamInterface<std::tuple<LineKind, ProtocolCase>> {};

TEST_P(PacketDownloadTest, ArrivesIntactTheReceiverEndsAndTheDoorWaitsAtItsPrompt) {
  const auto& [kind, protocol] = GetParam();
  Start(kind);
  const size_t mark = caller->Mark();
  EXPECT_EQ(Download("D", protocol), 0) << "the receiver ends by itself, content";
  const std::string sent = test_support::ReadFile(folder.Path("temp/1/PIZZA.dnr"));
  for (size_t run = 0; run < std::size(kSensitiveRuns); ++run) {
    EXPECT_NE(sent.find(std::string(kSensitiveRuns[run], kSensitiveRunLengths[run])), std::string::npos)
        << "the packet carries sensitive run " << run;
  }
  EXPECT_EQ(ReceivedArchive("PIZZA.dnr"), sent);
  test_support::WriteFile(received / "listed.dnr", ReceivedArchive("PIZZA.dnr"));
  EXPECT_EQ(ListedNames(received / "listed.dnr"), "host.ans\nmap.ans\nmenu1.ans\nmenu2.ans\nrestad.ans\ntemp.dat\n");
  ExpectResultAndStillWaiting(mark);
  Press("\r", kMainScreenEnd);
  Press("q", "Returning to BBS, please wait...");
  EXPECT_EQ(door->WaitForExit(), 0);
  const std::vector<std::string> events = folder.LoggedEvents();
  ASSERT_EQ(events.size(), 4u) << testing::PrintToString(events);
  EXPECT_EQ(events[0].rfind(std::string("start caller \"\" line ") + LoggedLineKind(kind), 0), 0u) << events[0];
  EXPECT_EQ(events[0].substr(events[0].size() - 15), " drop file none");
  EXPECT_EQ(events[1], "pick 1 \"Pizza Palace\"");
  EXPECT_EQ(events[2], std::string("download PIZZA.dnr protocol ") + protocol.name + ": sent");
  EXPECT_EQ(events[3], "exit errorlevel 0");
}

INSTANTIATE_TEST_SUITE_P(
    LinesAndProtocols, PacketDownloadTest,
    ::testing::Combine(::testing::Values(LineKind::kPseudoTerminal, LineKind::kSocketHandle, LineKind::kSerialDevice),
                       ::testing::ValuesIn(kProtocols)),
    [](const ::testing::TestParamInfo<PacketDownloadTest::ParamType>& test) {
      return std::string(NameOf(std::get<0>(test.param))) + std::get<1>(test.param).name;
    });

TEST_F(DownloadTest, TheViewerArrivesTheSameWay) {
  Start(LineKind::kPseudoTerminal);
  ASSERT_EQ(Shell("cd '" + folder.path() + "' && cp packet/PIZZA.dnr dnrview.zip"), 0);
  const size_t mark = caller->Mark();
  EXPECT_EQ(Download("O", kProtocols[0]), 0);
  EXPECT_EQ(test_support::ReadFile(received / "dnrview.zip"), test_support::ReadFile(folder.Path("dnrview.zip")));
  ExpectResultAndStillWaiting(mark);
}

}  // namespace
