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

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/incompressible_bytes.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/terminal_settings.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::CallerEnd;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::DownloadProtocol;
using e2e::FindSender;
using e2e::kBeginTransfer;
using e2e::kDownloadProtocols;
using e2e::kMainScreenEnd;
using e2e::kZmodemRequest;
using e2e::ListedNames;
using e2e::Receive;
using e2e::ReceivedArchive;
using e2e::SocketCaller;
using e2e::TerminalCaller;

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Screen bytes that a protocol must carry through as they are: byte 255
// (telnet's IAC), CR NUL and CR LF, a run of CAN (five end a ZModem
// session), XON, XOFF and DLE, among bytes that do not compress, so that the
// packer stores them and they reach the line unchanged.
const char* const kSensitiveRuns[] = {"\xff\xff\xff",
                                      "\r\0",
                                      "\r\n",
                                      "\x18\x18\x18\x18\x18\x18",
                                      "\x11\x13\x10",
                                      "**\x18"
                                      "B00"};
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

// How the sysop's log names the line of the kind (up to its descriptor or device).
const char* LoggedLineKind(LineKind kind) {
  switch (kind) {
    case LineKind::kPseudoTerminal: return "standard handles";
    case LineKind::kSocketHandle: return "descriptor ";
    case LineKind::kSerialDevice: return "serial /";
  }
  return "";
}

// The door with a picked restaurant whose packet holds the five screens,
// one of them full of protocol-sensitive bytes, on the line of the kind.
class DownloadTest : public ::testing::Test {
 protected:
  void Start(LineKind kind, const std::string& host_screen = SensitiveScreen(),
             const std::vector<std::string>& settings = {}) {
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA")});
    ASSERT_TRUE(folder.WritePacket("PIZZA", {{"host.ans", host_screen}}));
    const char* path = std::getenv("PATH");
    std::vector<std::string> arguments = {"-B", "38400", "-P", "0"};
    std::vector<std::string> environment = {std::string("PATH=") + DINORO_STANDIN_PATH ":" +
                                            (path != nullptr ? path : "")};
    environment.insert(environment.end(), settings.begin(), settings.end());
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
      caller = std::make_unique<e2e::DescriptorCaller>(*line_end);
    }
    Press("", "[ENTER]");
    Press("\r", kMainScreenEnd);
    Press("L", "Please Pick One");
    Press("\r", kMainScreenEnd);
  }

  void Press(const std::string& keys, const std::string& awaited) {
    const size_t mark = caller->Mark();
    caller->Send(keys);
    ASSERT_TRUE(caller->WaitForBytes(awaited, mark, e2e::kDefaultDeadlineMs))
        << "after " << testing::PrintToString(keys);
  }

  // Chooses the protocol after the key that starts a download and runs the
  // receiver once the door's sender is there; the receiver's exit code.
  int Download(const char* key, const DownloadProtocol& protocol) {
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

  DoorFolder folder;
  test_support::StandInDevice device;
  std::unique_ptr<e2e::CallerDescriptor> line_end;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<CallerEnd> caller;
  test_support::TempDirectory received;
};

class PacketDownloadTest : public DownloadTest,
                           public ::testing::WithParamInterface<std::tuple<LineKind, DownloadProtocol>> {};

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
  EXPECT_EQ(ReceivedArchive(received / "PIZZA.dnr"), sent);
  test_support::WriteFile(received / "listed.dnr", ReceivedArchive(received / "PIZZA.dnr"));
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

INSTANTIATE_TEST_SUITE_P(LinesAndProtocols, PacketDownloadTest,
                         ::testing::Combine(::testing::Values(LineKind::kPseudoTerminal, LineKind::kSocketHandle,
                                                              LineKind::kSerialDevice),
                                            ::testing::ValuesIn(kDownloadProtocols)),
                         [](const ::testing::TestParamInfo<PacketDownloadTest::ParamType>& test) {
                           return std::string(NameOf(std::get<0>(test.param))) + std::get<1>(test.param).name;
                         });

// A download the door's end cuts off still gets its line in the sysop's
// log, "not completed" with why: a hang-up at the protocol menu, a hang-up
// while the driver waits for the receiver, a signal from the host then.
struct CutOffCase {
  const char* name;
  bool at_menu;
  int signal;  // 0: the caller hangs up
  const char* logged;
};
void PrintTo(const CutOffCase& cut, std::ostream* out) { *out << cut.name; }

const CutOffCase kCutOffs[] = {
    {"HangUpAtTheMenu", true, 0,
     R"(download PIZZA\.dnr protocol none: not completed \((carrier lost|signal SIGHUP) at the protocol menu\))"},
    {"HangUpDuringTheTransfer", false, 0,
     R"(download PIZZA\.dnr protocol ZModem: not completed \((carrier lost|signal SIGHUP); driver exit code \d+\))"},
    {"HostSignalDuringTheTransfer", false, SIGTERM,
     R"(download PIZZA\.dnr protocol ZModem: not completed \(signal SIGTERM; driver exit code \d+\))"},
};

class CutOffDownloadTest : public DownloadTest, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(CutOffDownloadTest, IsLoggedWithWhy) {
  const CutOffCase& cut = GetParam();
  Start(LineKind::kPseudoTerminal);
  Press("D", "Please select a protocol: ");
  if (!cut.at_menu) {
    Press("Z", kZmodemRequest);
    EXPECT_GT(FindSender(*door, "sz", false), 0);
  }
  if (cut.signal != 0) {
    kill(door->pid(), cut.signal);
  } else {
    door->CloseLine();
  }
  EXPECT_EQ(door->WaitForExit(), 1);
  // A driver the door's end stopped is a child program's failure too.
  const std::vector<std::string> events = folder.LoggedEvents();
  ASSERT_EQ(events.size(), cut.at_menu ? 4u : 5u) << testing::PrintToString(events);
  if (!cut.at_menu) {
    EXPECT_TRUE(std::regex_match(
        events[2],
        std::regex(R"(problem: child program failed with exit code \d+: DSZ port 1 restrict sz PIZZA\.dnr)")))
        << events[2];
  }
  EXPECT_TRUE(std::regex_match(events[events.size() - 2], std::regex(cut.logged))) << events[events.size() - 2];
  EXPECT_EQ(events.back(), "exit errorlevel 1");
}

INSTANTIATE_TEST_SUITE_P(Ends, CutOffDownloadTest, ::testing::ValuesIn(kCutOffs),
                         [](const ::testing::TestParamInfo<CutOffCase>& test) { return test.param.name; });

TEST_F(DownloadTest, TheViewerArrivesTheSameWay) {
  Start(LineKind::kPseudoTerminal);
  ASSERT_EQ(Shell("cd '" + folder.path() + "' && cp packet/PIZZA.dnr dnrview.zip"), 0);
  const size_t mark = caller->Mark();
  EXPECT_EQ(Download("O", kDownloadProtocols[0]), 0);
  EXPECT_EQ(test_support::ReadFile(received / "dnrview.zip"), test_support::ReadFile(folder.Path("dnrview.zip")));
  ExpectResultAndStillWaiting(mark);
}

}  // namespace

namespace {

// Runs rz on a socket pair relayed to the caller's end of the line, as a
// terminal program does, until the given number of bytes has reached it;
// then the receiver stops answering (stopped, and nothing relayed any
// more, as a terminal program that froze). Its process, to be ended.
pid_t ReceiveThenStopAnswering(e2e::CallerEnd& caller, const std::string& directory, size_t bytes_before_stop) {
  int receiver_side = -1;
  const pid_t receiver = e2e::StartReceiver(directory, {"rz", "-q"}, &receiver_side);
  if (receiver < 0) return -1;
  const int line = caller.Descriptor();
  size_t relayed = 0;
  char buffer[4096];
  while (relayed < bytes_before_stop) {
    pollfd sides[2] = {{line, POLLIN, 0}, {receiver_side, POLLIN, 0}};
    if (poll(sides, 2, e2e::kDefaultDeadlineMs) <= 0) break;
    for (int from = 0; from < 2; ++from) {
      if (sides[from].revents == 0) continue;
      const ssize_t count = read(sides[from].fd, buffer, sizeof buffer);
      if (count <= 0) return receiver;
      if (from == 0) relayed += static_cast<size_t>(count);
      if (write(sides[1 - from].fd, buffer, static_cast<size_t>(count)) != count) return receiver;
    }
  }
  kill(receiver, SIGSTOP);
  close(receiver_side);
  return receiver;
}

}  // namespace

class StalledDownloadTest : public DownloadTest, public ::testing::WithParamInterface<LineKind> {};

TEST_P(StalledDownloadTest, EndsWhenNothingMovesTellsTheCallerHowToLeaveAndTheDoorGoesOn) {
  // Three seconds of the door's inactivity timeout: the transfer that stops
  // moving ends after them, and the door, whose last key came before the
  // transfer, still waits its full timeout at the prompt after it.
  Start(GetParam(), test_support::IncompressibleBytes(900 * 1024), {"DINORO_INACTIVITY=3"});
  Press("D", "Please select a protocol: ");
  Press("z", kZmodemRequest);
  const size_t mark = caller->Mark();
  const pid_t receiver = ReceiveThenStopAnswering(*caller, received.path(), 32 * 1024);
  ASSERT_GT(receiver, 0);
  const std::string told =
      "File transfer not completed.\n\r"
      "Nothing moved for too long, so the transfer was ended.\n\r"
      "If your program is still receiving, press [Ctrl]-[X] several times to leave it.\n\r";
  EXPECT_TRUE(caller->WaitForBytes(told, mark, 30000)) << "the driver ends the transfer, the door tells the caller";
  EXPECT_TRUE(caller->WaitForBytes("[ENTER]", mark, e2e::kDefaultDeadlineMs));
  kill(receiver, SIGKILL);
  waitpid(receiver, nullptr, 0);
  Press("\r", kMainScreenEnd);
  Press("q", "Returning to BBS, please wait...");
  EXPECT_EQ(door->WaitForExit(), 0) << "not ended for inactivity right after the transfer";
  const std::vector<std::string> events = folder.LoggedEvents();
  EXPECT_NE(std::find(events.begin(), events.end(),
                      "download PIZZA.dnr protocol ZModem: not completed (driver exit code 124)"),
            events.end())
      << testing::PrintToString(events);
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledDownloadTest,
                         ::testing::Values(LineKind::kPseudoTerminal, LineKind::kSocketHandle),
                         [](const ::testing::TestParamInfo<LineKind>& test) { return NameOf(test.param); });
