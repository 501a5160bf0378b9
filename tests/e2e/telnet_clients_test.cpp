// The door on a raw telnet socket (-HANDLE n -TELNET) with real telnet
// clients connected over TCP on the loopback address, as a host that hands
// the caller's socket to the door has them: inetutils telnet, which starts
// in line mode with local echo, turns to character mode with remote echo
// after the door's offers, also when socat runs the door on the connection
// as its standard handles, and after telnetd's when socat runs inetutils
// telnetd on it, which runs the door on a pseudo-terminal; and a download
// of a packet full of 255 bytes and CR NUL-sensitive content, in ZModem,
// XModem and YModem, reaches lrzsz's rz, rx and rb through BusyBox's
// telnet (which refuses BINARY: NVT both ways), through PuTTY's plink
// (which agrees to BINARY both ways) and through inetutils telnet as a
// caller starts it (which agrees to BINARY both ways too); socat between
// client and door keeps a copy of the bytes to show what was negotiated.
// The receiver runs on the client's standard handles, as a terminal
// program starts it; nothing else speaks for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using e2e::CallerDescriptor;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::FindSender;
using e2e::kBeginTransfer;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kTransferDone;
using e2e::kZmodemRequest;
using e2e::LoopbackListener;
using e2e::ReceivedArchive;
using e2e::SocketCaller;

constexpr int kTransferDeadlineMs = 60000;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// A third-party program (a telnet client, a file receiver, a host) with its
// standard input and output on one descriptor (-1: nowhere), in a
// directory; on a terminal it is the terminal's session leader, as in a
// terminal window. Its standard error goes nowhere, except on a terminal.
// Killed if it still runs at the end.
class PeerProgram {
 public:
  PeerProgram(const std::vector<std::string>& command, int handles, bool on_terminal,
              const std::string& directory = ".") {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (on_terminal) {
      setsid();
      ioctl(handles, TIOCSCTTY, 0);
    }
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(handles >= 0 ? handles : nowhere, 0);
    dup2(handles >= 0 ? handles : nowhere, 1);
    dup2(on_terminal ? handles : nowhere, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ~PeerProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PeerProgram(const PeerProgram&) = delete;
  PeerProgram& operator=(const PeerProgram&) = delete;

  // The exit code once the program has ended; -1 at the deadline or when a signal ended it.
  int WaitForExit(int deadline_ms) {
    for (long deadline = NowMs() + deadline_ms; NowMs() < deadline; usleep(10000)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// The door on the connection a host accepted, with telnet handling, and
// with bin/ (DSZ, the archivers) on its path; the test keeps no copy of
// the connection.
std::unique_ptr<DoorProcess> StartDoorOn(int connection, const DoorFolder& folder) {
  const char* path = std::getenv("PATH");
  auto door = std::make_unique<DoorProcess>(
      folder.path(),
      std::vector<std::string>{"-B", "38400", "-P", "0", "-HANDLE", std::to_string(connection), "-TELNET", "-SILENT"},
      std::vector<std::string>{std::string("PATH=") + DINORO_STANDIN_PATH ":" + (path != nullptr ? path : "")});
  close(connection);
  return door;
}

// Runs the receiver on the caller's end, as a terminal program does once
// the sender has announced itself: the receiver has the line to itself,
// blocking as a program expects its handles to be, until it ends. Its exit
// code, -1 when it did not end in time.
int Receive(CallerDescriptor& terminal, const std::string& directory, const std::vector<std::string>& command) {
  const int flags = fcntl(terminal.Descriptor(), F_GETFL);
  fcntl(terminal.Descriptor(), F_SETFL, flags & ~O_NONBLOCK);
  int code = -1;
  {
    PeerProgram receiver(command, terminal.Descriptor(), false, directory);
    code = receiver.WaitForExit(kTransferDeadlineMs);
  }
  fcntl(terminal.Descriptor(), F_SETFL, flags);
  return code;
}

// A screen that no compression shrinks, so that the packet holds its bytes
// as they are: random bytes with CR NUL pairs among them and, once, a run
// of 255s, CR NUL, CR LF, lone CRs and NULs after 255.
const std::string kSensitiveRun("\xff\xff\r\0\r\n\r\xff\r\0\0\xff\0", 13);

std::string SensitiveScreen() {
  std::string bytes;
  uint32_t seed = 12345;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 24);
    if (i % 300 == 0) bytes += std::string("\r\0", 2);
    if (i == 3000) bytes += kSensitiveRun;
  }
  return bytes;
}

// A loopback port nothing listens on just now, for a host program that
// listens by itself.
std::string FreeLoopbackPort() {
  LoopbackListener probe;
  return probe.Port();
}

// True once something listens on the loopback port, as /proc/net/tcp lists
// it (local address, no remote one, state LISTEN), within the deadline.
bool ListeningOn(const std::string& port, int deadline_ms = e2e::kDefaultDeadlineMs) {
  char entry[48];
  std::snprintf(entry, sizeof entry, "0100007F:%04X 00000000:0000 0A", std::atoi(port.c_str()));
  for (long deadline = NowMs() + deadline_ms; NowMs() < deadline; usleep(10000)) {
    if (test_support::ReadFile("/proc/net/tcp").find(entry) != std::string::npos) return true;
  }
  return false;
}

// How the host gives the door the caller's connection: the accepted socket
// by number, socat accepting it and running the door with it as its
// standard handles (the README's -HANDLE 0 -TELNET recipe), or socat
// running inetutils telnetd on it, which does the telnet work and runs the
// door on a pseudo-terminal (the README's one-line script).
enum class Host { kHandsTheSocketOver, kSocatRunsTheDoor, kTelnetdRunsTheDoor };

TEST(TelnetClients, ALineModeClientWithLocalEchoTurnsToCharacterModeWithRemoteEcho) {
  const struct {
    const char* name;
    Host host;
  } hosts[] = {
      {"socket handed over", Host::kHandsTheSocketOver},
      {"socat runs the door", Host::kSocatRunsTheDoor},
      {"telnetd runs the door", Host::kTelnetdRunsTheDoor},
  };
  for (const auto& c : hosts) {
    SCOPED_TRACE(c.name);
    DoorFolder folder;
    folder.Write("dnr.ans", "\x1b[1;33mDinoro\x1b[0m\r\n");
    folder.Write("help.ans", "\x1b[1;35mHelp for callers\x1b[0m\r\n");
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1)});
    std::unique_ptr<LoopbackListener> listener;
    std::unique_ptr<PeerProgram> socat;
    std::string port;
    if (c.host == Host::kHandsTheSocketOver) {
      listener = std::make_unique<LoopbackListener>();
      port = listener->Port();
    } else {
      port = FreeLoopbackPort();
      std::string program = std::string("EXEC:") + DINORO_BINARY " -B 38400 -P 0 -HANDLE 0 -TELNET -SILENT";
      if (c.host == Host::kTelnetdRunsTheDoor) {
        folder.Write("dinoro-telnetd", "#!/bin/sh\nexec /usr/sbin/telnetd -h -E \"" DINORO_BINARY
                                       " -B 38400 -P 0 -N 1 -USERNAME Guest\"\n");
        chmod(folder.Path("dinoro-telnetd").c_str(), 0755);
        program = "EXEC:" + folder.Path("dinoro-telnetd") + ",nofork";
      }
      socat = std::make_unique<PeerProgram>(
          std::vector<std::string>{"socat", "TCP-LISTEN:" + port + ",bind=127.0.0.1,reuseaddr", program}, -1, false,
          folder.path());
      ASSERT_TRUE(ListeningOn(port));
    }
    int master = -1;
    int slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    PeerProgram telnet({"inetutils-telnet", "127.0.0.1", port}, slave, true);
    close(slave);
    CallerDescriptor terminal(master);
    std::unique_ptr<DoorProcess> door;
    if (c.host == Host::kHandsTheSocketOver) {
      const int connection = listener->Accept();
      ASSERT_GE(connection, 0);
      ASSERT_TRUE(terminal.WaitForBytes("Escape character is"));
      // Before anything is negotiated the client is in line mode with local
      // echo: typed keys show at once and are kept until Enter.
      size_t mark = terminal.Mark();
      terminal.Send("ab");
      EXPECT_TRUE(terminal.WaitForBytes("ab", mark));
      pollfd sent{connection, POLLIN, 0};
      EXPECT_EQ(poll(&sent, 1, 300), 0) << "nothing is sent before Enter";
      mark = terminal.Mark();
      terminal.Send("\x15");  // the line is killed, and never sent
      EXPECT_TRUE(terminal.WaitForBytes("\b", mark));
      door = StartDoorOn(connection, folder);
    }

    ASSERT_TRUE(terminal.WaitForBytes(kEnterPrompt));
    // The title waited for the client's answers: it went out in binary, as
    // the client agreed, never with the CR NUL of before (which a client in
    // binary shows as NULs).
    const std::string shown = terminal.Since(0);
    EXPECT_NE(shown.find("\x1b[1;33mDinoro\x1b[0m\r\n"), std::string::npos) << testing::PrintToString(shown);
    if (c.host != Host::kTelnetdRunsTheDoor) {
      EXPECT_EQ(shown.find('\0'), std::string::npos) << testing::PrintToString(shown);
    }
    terminal.Send("\r");
    ASSERT_TRUE(terminal.WaitForBytes(kMainScreenEnd));
    // H alone, without Enter: the client sends it at once and does not
    // echo it, so the next bytes on the terminal are the door's help screen.
    size_t mark = terminal.Mark();
    terminal.Send("H");
    ASSERT_TRUE(terminal.WaitForBytes("Help for callers", mark)) << testing::PrintToString(terminal.Since(mark));
    EXPECT_EQ(terminal.Since(mark).substr(0, 11), "\x1b[1;35mHelp");
    mark = terminal.Mark();
    terminal.Send("\r");
    ASSERT_TRUE(terminal.WaitForBytes(kMainScreenEnd, mark));
    terminal.Send("Q");
    if (door != nullptr) {
      EXPECT_EQ(door->WaitForExit(), 0);
    }
    EXPECT_EQ(telnet.WaitForExit(e2e::kDefaultDeadlineMs), 0) << "the client sees the connection closed";
    if (socat != nullptr) {
      EXPECT_EQ(socat->WaitForExit(e2e::kDefaultDeadlineMs), 0) << "socat saw the door end";
    }
  }
}

struct ClientCase {
  const char* name;
  // The client's command line without the address; the port is added to it.
  std::vector<std::string> command;
  bool port_before_address;
  std::string binary_answers;  // what the client answers to the door's binary offers
};
void PrintTo(const ClientCase& client, std::ostream* out) { *out << client.name; }

const ClientCase kClients[] = {
    // Refuses BINARY both ways (DONT, WONT): NVT, with CR NUL taken out of what it receives.
    {"BusyBoxTelnet", {"busybox", "telnet"}, false, std::string("\xff\xfe\x00\xff\xfc\x00", 6)},
    // Agrees to BINARY both ways (DO, WILL).
    {"PuttyPlink", {"plink", "-telnet", "-batch", "-P"}, true, std::string("\xff\xfd\x00\xff\xfb\x00", 6)},
    // As a caller starts it, with no options: it agrees to BINARY both ways
    // (DO, WILL) when the door offers it.
    {"InetutilsTelnet", {"inetutils-telnet"}, false, std::string("\xff\xfd\x00\xff\xfb\x00", 6)},
};

class TelnetDownloadTest : public ::testing::TestWithParam<std::tuple<ClientCase, e2e::DownloadProtocol>> {};

TEST_P(TelnetDownloadTest, ArrivesIntactThroughARealClientWithOrWithoutBinary) {
  const auto& [client, protocol] = GetParam();
  DoorFolder folder;
  folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
  ASSERT_TRUE(folder.WritePacket("PIZZA", {{"restad.ans", SensitiveScreen()}}));

  // The client connects through socat, which passes the bytes on as they
  // are and keeps a copy of each direction, to show what was negotiated.
  LoopbackListener listener;
  test_support::TempDirectory wire;
  const std::string tap_port = FreeLoopbackPort();
  PeerProgram tap({"socat", "-r", wire / "to-door", "-R", wire / "to-client",
                   "TCP-LISTEN:" + tap_port + ",bind=127.0.0.1,reuseaddr", "TCP:127.0.0.1:" + listener.Port()},
                  -1, false);
  ASSERT_TRUE(ListeningOn(tap_port));
  std::vector<std::string> command = client.command;
  if (client.port_before_address) {
    command.insert(command.end(), {tap_port, "127.0.0.1"});
  } else {
    command.insert(command.end(), {"127.0.0.1", tap_port});
  }
  SocketCaller terminal;  // the terminal program's side of the client's standard handles
  PeerProgram program(command, terminal.DoorEnd(), false);
  terminal.LetGoOfDoorEnd();
  const int connection = listener.Accept();
  ASSERT_GE(connection, 0);
  auto door = StartDoorOn(connection, folder);

  const auto press = [&terminal](const std::string& keys, const std::string& awaited) {
    const size_t mark = terminal.Mark();
    terminal.Send(keys);
    return terminal.WaitForBytes(awaited, mark);
  };
  ASSERT_TRUE(terminal.WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(press("\r", kMainScreenEnd));
  ASSERT_TRUE(press("L", kPickerTitle));
  ASSERT_TRUE(press("\r", kMainScreenEnd));
  ASSERT_TRUE(press("D", kProtocolQuestion));
  const size_t mark = terminal.Mark();
  ASSERT_TRUE(press(protocol.key, protocol.announces ? kZmodemRequest : kBeginTransfer));
  // An XModem or YModem receiver speaks first: it starts once the sender
  // listens, as a caller starts it after reading the door's message.
  if (!protocol.announces) {
    ASSERT_GT(FindSender(*door, protocol.sender, true), 0);
  }

  test_support::TempDirectory received;
  const long started = NowMs();
  EXPECT_EQ(Receive(terminal, received.path(), protocol.receiver), 0);
  const long receiving_ms = NowMs() - started;
  EXPECT_TRUE(terminal.WaitForBytes("File transfer successful.\n\r", mark))
      << testing::PrintToString(terminal.Since(mark));
  EXPECT_TRUE(terminal.WaitForBytes(kEnterPrompt, terminal.Received().find(kTransferDone, mark)));
  const size_t at_prompt = terminal.Mark();
  EXPECT_TRUE(terminal.QuietFor(3000)) << "still at the Enter prompt: "
                                       << testing::PrintToString(terminal.Since(at_prompt));
  // rz waits 10 seconds for each "OO" that does not come, rb and rx as long
  // for a block after one they missed.
  EXPECT_LT(receiving_ms, 8000) << "the receiver ended as soon as the sender closed the session";

  const std::string sent = test_support::ReadFile(folder.Path("temp/1/PIZZA.dnr"));
  EXPECT_EQ(ReceivedArchive(received / "PIZZA.dnr"), sent);
  EXPECT_NE(sent.find(kSensitiveRun), std::string::npos) << "the packet holds the sensitive bytes as they are";

  ASSERT_TRUE(press("\r", kMainScreenEnd)) << "the prompt answers Enter, then the main screen";
  ASSERT_TRUE(press("q", "Returning to BBS, please wait..."));
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_EQ(tap.WaitForExit(e2e::kDefaultDeadlineMs), 0);
  EXPECT_NE(test_support::ReadFile(wire / "to-door").find(client.binary_answers), std::string::npos)
      << "the client negotiated binary as expected";
  const std::vector<std::string> events = folder.LoggedEvents();
  EXPECT_NE(
      std::find(events.begin(), events.end(), std::string("download PIZZA.dnr protocol ") + protocol.name + ": sent"),
      events.end())
      << testing::PrintToString(events);
}

INSTANTIATE_TEST_SUITE_P(ClientsAndProtocols, TelnetDownloadTest,
                         ::testing::Combine(::testing::ValuesIn(kClients),
                                            ::testing::ValuesIn(e2e::kDownloadProtocols)),
                         [](const ::testing::TestParamInfo<TelnetDownloadTest::ParamType>& test) {
                           return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
                         });

}  // namespace
