// The door on the lines BBS hosts give it: a handed-over socket with and
// without telnet handling (byte by byte), the ways a call ends (the
// caller's side closed, SIGHUP, SIGTERM, the time limit, inactivity) with
// the exit hook and the drop-file write-back, DOOR32.SYS's line choices,
// and the sysop's console in local mode and beside a socket line. Stuck
// callers and hosts: every signal that would end the door ends it through
// the way out, also during the local name window and while a child runs (no
// child outliving it, even after SIGKILL); a driver's leftover process that
// holds the relay; a caller who stops reading; a console that hangs up
// without a signal and a handle of endless NULs, neither spinning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kEnterPromptPlace;
using e2e::kMainScreenEnd;
using e2e::kProtocolQuestion;
using e2e::kTransferDone;
using e2e::SocketCaller;

// Title and help screens with byte 255 among code page 437 characters.
const std::string kTitleScreen = "\x1b[1;33m\xC9\xCD Dinoro \xFF\xCD\xBB\x1b[0m\r\n";
const std::string kHelpScreen = "\x1b[1;35mHelp \xFF\xFF for callers\x1b[0m\r\n";

void Pause(int milliseconds) {
  timespec pause{0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

// The door's offers on a -TELNET line: WILL ECHO, WILL SUPPRESS-GO-AHEAD,
// WILL BINARY, DO BINARY, then DO TIMING-MARK.
const std::string kTelnetOffers("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x06", 15);

// Bytes as a -TELNET line sends them before binary is agreed: 255 doubled,
// CR followed by NUL.
std::string AsNvt(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out += c;
    if (c == '\xFF') out += c;
    if (c == '\r') out += '\0';
  }
  return out;
}

class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // a caller's write after the door has gone fails instead
    folder.Write("dnr.ans", kTitleScreen);
    folder.Write("help.ans", kHelpScreen);
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1)});
  }

  // A DOOR.SYS as Synchronet writes it (node 3, 60 minutes, COM1 at 38400),
  // and a file in the node's work directory for the exit hook to delete.
  void UseDoorSys() {
    folder.Write("DOOR.SYS", e2e::DropFileFixture("synchronet_DOOR.SYS"));
    folder.MakeDirectory("temp/3");
    folder.Write("temp/3/leftover.ans", "from the call");
  }
  // True when the exit hook ran and the drop file was written back.
  void ExpectExitPath(const std::string& how) {
    EXPECT_FALSE(folder.Exists("temp/3/leftover.ans")) << how << ": the exit hook empties the work directory";
    EXPECT_EQ(test_support::ReadFile(folder.Path("DOOR.SYS")), e2e::SynchronetDoorSysWrittenBack()) << how;
  }

  std::unique_ptr<DoorProcess> Start(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment = {}) {
    return std::make_unique<DoorProcess>(folder.path(), arguments, environment);
  }

  // Starts the door on the caller's raw telnet socket with the PATH entry
  // given and takes the caller to the start of a ZModem viewer download;
  // *mark (when given) is taken before the protocol key. Null when the door
  // did not get there.
  std::unique_ptr<DoorProcess> StartTelnetViewerDownload(SocketCaller& caller, const std::string& path_entry,
                                                         size_t* mark = nullptr) {
    auto door = Start({"-B", "38400", "-P", "0", "-HANDLE", std::to_string(caller.DoorEnd()), "-TELNET", "-SILENT"},
                      {path_entry});
    caller.LetGoOfDoorEnd();
    if (!caller.WaitForBytes(kEnterPrompt)) return nullptr;
    caller.Send("\r");
    if (!caller.WaitForBytes(kMainScreenEnd)) return nullptr;
    caller.Send("O");
    if (!caller.WaitForBytes(kProtocolQuestion)) return nullptr;
    size_t before = caller.Mark();
    if (mark != nullptr) *mark = before;
    caller.Send("Z");
    if (!caller.WaitForBytes("Begin your transfer now", before)) return nullptr;
    return door;
  }

  DoorFolder folder;
};

TEST_F(LinesTest, TelnetHandlingOnAHandleOffersOptionsAndEscapesOutAndTakesCommandsOutOfInput) {
  SocketCaller caller;
  auto door = Start({"-B", "38400", "-P", "0", "-HANDLE", std::to_string(caller.DoorEnd()), "-TELNET", "-SILENT"});
  caller.LetGoOfDoorEnd();
  ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt));
  EXPECT_EQ(caller.Received(), kTelnetOffers + "\f" + AsNvt(kTitleScreen) + kEnterPromptPlace + "\x1b[1m[ENTER]")
      << "the caller has answered no offer: no binary yet";
  EXPECT_EQ(door->Output(), "") << "nothing reaches the standard handles";
  // Enter after a window-size subnegotiation cut across two writes, then CR NUL.
  caller.Send(std::string("\xff\xfa\x1f\x00", 4));
  Pause(50);
  caller.Send(std::string("\x50\x00\x19\xff\xf0\r\0", 7));
  ASSERT_TRUE(caller.WaitForBytes(kMainScreenEnd));
  // IAC DO split from its option byte "R" (which would redraw; the door
  // refuses the option), a doubled 255 (no key of the menu), then H for the
  // help screen.
  size_t mark = caller.Mark();
  caller.Send("\xff\xfd");
  Pause(50);
  caller.Send("R\xff\xff");
  Pause(50);
  caller.Send("H");
  ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt, mark));
  const std::string refused_then_help = "\xff\xfcR" + AsNvt(kHelpScreen);
  EXPECT_EQ(caller.Since(mark).substr(0, refused_then_help.size()), refused_then_help)
      << "the refusal and the help screen come first, and nothing was redrawn";
  caller.Send("\rQ");
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(LinesTest, WithoutTelnetHandlingByte255GoesThroughAsItIs) {
  SocketCaller caller;
  auto door = Start({"-B", "38400", "-P", "0", "-HANDLE", std::to_string(caller.DoorEnd()), "-SILENT"});
  caller.LetGoOfDoorEnd();
  ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt));
  EXPECT_EQ(caller.Received(), "\f" + kTitleScreen + kEnterPromptPlace + "\x1b[1m[ENTER]");
  caller.Send("\rH");
  size_t mark = caller.Mark();
  ASSERT_TRUE(caller.WaitForBytes("Help \xFF\xFF for", mark));
  caller.Close();
  EXPECT_EQ(door->WaitForExit(), 1);
}

// The host's SIGHUP and SIGTERM, and every other signal that would end the
// door by its default action, end it through the same way out.
TEST_F(LinesTest, EveryWayTheCallerLeavesEndsWithErrorlevelOneThroughTheExitPath) {
  enum class Way { kPseudoTerminalClosed, kSocketClosed, kSignal };
  const struct {
    const char* name;
    Way way;
    int signal_number;
  } cases[] = {
      {"pseudo-terminal closed", Way::kPseudoTerminalClosed, 0},
      {"socket closed", Way::kSocketClosed, 0},
      {"SIGHUP", Way::kSignal, SIGHUP},
      {"SIGTERM", Way::kSignal, SIGTERM},
      {"SIGINT", Way::kSignal, SIGINT},
      {"SIGQUIT", Way::kSignal, SIGQUIT},
      {"SIGALRM", Way::kSignal, SIGALRM},
      {"SIGUSR1", Way::kSignal, SIGUSR1},
  };
  for (const auto& c : cases) {
    UseDoorSys();
    SocketCaller caller;
    std::vector<std::string> arguments;
    if (c.way == Way::kSocketClosed) arguments = {"-HANDLE", std::to_string(caller.DoorEnd()), "-SILENT"};
    auto door = Start(arguments);
    caller.LetGoOfDoorEnd();
    if (c.way == Way::kSocketClosed) {
      ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt)) << c.name;
    } else {
      ASSERT_TRUE(door->WaitForBytes(kEnterPrompt)) << c.name;
    }
    switch (c.way) {
      case Way::kPseudoTerminalClosed: door->CloseLine(); break;
      case Way::kSocketClosed: caller.Close(); break;
      case Way::kSignal: kill(door->pid(), c.signal_number); break;
    }
    EXPECT_EQ(door->WaitForExit(), 1) << c.name;
    ExpectExitPath(c.name);
    if (c.way == Way::kSignal) {
      EXPECT_TRUE(door->LineInCanonicalMode()) << c.name << ": the terminal is put back";
    }
  }
}

TEST_F(LinesTest, InactivityWarnsOnRow24AndEndsWithErrorlevelFour) {
  UseDoorSys();
  auto door = Start({}, {"DINORO_INACTIVITY=4"});
  ASSERT_TRUE(door->WaitForBytes(kEnterPrompt));
  size_t mark = door->Mark();
  EXPECT_EQ(door->WaitForExit(), 4);
  // The warning comes at half the timeout; a door the machine held up for a
  // second counts one second fewer.
  const auto sent_for = [](const std::string& warning) {
    return "\x1b[24;1H\x1b[41m" + warning + std::string(79 - warning.size(), ' ') + "\x1b[23;79H\x1b[40m";
  };
  const std::string warning = " Are you still there? Press a key, or the call ends in 2 seconds. ";
  const std::string later = " Are you still there? Press a key, or the call ends in 1 second. ";
  const std::string sent = door->OutputSince(mark);
  EXPECT_TRUE(sent == sent_for(warning) || sent == sent_for(later)) << testing::PrintToString(sent);
  EXPECT_EQ(door->RowText(24).substr(0, 54), warning.substr(0, 54));
  EXPECT_EQ(door->At(24, 2).attribute, 0x4F);
  ExpectExitPath("inactivity");
}

TEST_F(LinesTest, NoMinutesLeftEndsWithErrorlevelThree) {
  folder.MakeDirectory("temp/1");
  folder.Write("temp/1/leftover.ans", "from the call");
  auto door = Start({"-B", "38400", "-P", "0", "-TIMELEFT", "0"});
  EXPECT_EQ(door->WaitForExit(), 3);
  EXPECT_FALSE(folder.Exists("temp/1/leftover.ans"));
}

TEST_F(LinesTest, Door32SysLineChoices) {
  enum class Where { kSocket, kStandardHandles, kLocalConsole };
  const struct {
    const char* name;
    int comm_type;
    const char* handle;  // "socket": the live socket's number
    Where where;
  } cases[] = {
      {"telnet, live socket", 2, "socket", Where::kSocket},
      {"local type, live socket", 0, "socket", Where::kSocket},
      {"telnet, -1", 2, "-1", Where::kStandardHandles},
      {"telnet, closed descriptor", 2, "77", Where::kStandardHandles},
      {"serial, -1", 1, "-1", Where::kStandardHandles},
      {"local type, -1", 0, "-1", Where::kLocalConsole},
      {"local type, closed descriptor", 0, "77", Where::kLocalConsole},
  };
  for (const auto& c : cases) {
    SocketCaller caller;
    std::string handle = std::string(c.handle) == "socket" ? std::to_string(caller.DoorEnd()) : c.handle;
    folder.Write("door32.sys", std::to_string(c.comm_type) + "\r\n" + handle +
                                   "\r\n38400\r\nSynchronet\r\n7\r\nJane Caller\r\nJane\r\n50\r\n30\r\n1\r\n1\r\n");
    auto door = Start({});
    caller.LetGoOfDoorEnd();
    switch (c.where) {
      case Where::kSocket:
        EXPECT_TRUE(caller.WaitForBytes(kEnterPrompt)) << c.name;
        EXPECT_TRUE(door->WaitForBytes("\x1b[?1049h")) << c.name << ": the terminal is the sysop's console";
        break;
      case Where::kStandardHandles: EXPECT_TRUE(door->WaitForBytes("\f" + kTitleScreen)) << c.name; break;
      case Where::kLocalConsole:
        door->RenderAsUtf8();
        EXPECT_TRUE(door->WaitForText("Local session")) << c.name;
        break;
    }
    // On the console beside a socket the sysop's typing is the caller's.
    door->Send("\rQ");
    EXPECT_EQ(door->WaitForExit(), 0) << c.name;
  }
}

TEST_F(LinesTest, LocalConsoleShowsTheScreenInUtf8WithTheStatusLine) {
  auto door = Start({"-L", "-USERNAME", "Sysop"});
  door->RenderAsUtf8();
  ASSERT_TRUE(door->WaitForText(kEnterPrompt));
  EXPECT_FALSE(door->LineInCanonicalMode());
  door->Send("\r");
  ASSERT_TRUE(door->WaitForText("(R)edraw Screen"));
  EXPECT_NE(door->Output().find("\xE2\x94\x8C"), std::string::npos) << "the box corner as U+250C in UTF-8";
  EXPECT_EQ(door->RowText(3).substr(0, 2), "\xDA\xC4");
  EXPECT_EQ(door->RowText(24).substr(0, 7), " Sysop ");
  EXPECT_NE(door->RowText(25).find("Local session"), std::string::npos);
  EXPECT_NE(door->RowText(25).find("Time left:  60 min"), std::string::npos) << door->RowText(25);
  // F9 turns the status line to the sysop's keys.
  door->Send("\x1b[20~");
  ASSERT_TRUE(door->WaitForText("F2 Hang up"));
  door->Send("\x1b[20~");
  ASSERT_TRUE(door->WaitForText("Local session"));
  // The console's keys are the caller's keys here.
  door->Send("H");
  // Written behind the Help hint on row 16; byte 255 shows as a no-break space.
  ASSERT_TRUE(door->WaitForText("Help \xFF\xFF for cal"));
  door->Send("\r");
  ASSERT_TRUE(door->WaitForText("(R)edraw Screen"));
  door->Send("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
  const std::string& out = door->Output();
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[0m\x1b[?1049l");
  EXPECT_TRUE(door->LineInCanonicalMode()) << "the sysop's terminal is handed back as it was found";
}

TEST_F(LinesTest, ChatFromTheConsoleRunsBetweenTheDoorsHooks) {
  auto door = Start({"-L", "-USERNAME", "Sysop"});
  door->RenderAsUtf8();
  ASSERT_TRUE(door->WaitForText(kEnterPrompt));
  door->Send("\r");
  ASSERT_TRUE(door->WaitForText("(R)edraw Screen"));
  door->Send("\x1bOP");  // F1
  ASSERT_TRUE(door->WaitForText("The sysop would like to chat with you."));
  EXPECT_EQ(door->RowText(3).find("Current Information"), std::string::npos) << "the screen was cleared first";
  door->Send("Hello there");
  ASSERT_TRUE(door->WaitForText("Hello there"));
  door->Send("\x1b");
  ASSERT_TRUE(door->WaitForText("(R)edraw Screen")) << "the main screen is drawn again";
  door->Send("q");
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(LinesTest, SysopHangsUpASocketCallerFromTheConsole) {
  UseDoorSys();
  SocketCaller caller;
  auto door = Start({"-HANDLE", std::to_string(caller.DoorEnd())});
  caller.LetGoOfDoorEnd();
  door->RenderAsUtf8();
  ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(door->WaitForText("38400 bps"));
  EXPECT_NE(door->RowText(24).find("Node 3"), std::string::npos) << door->RowText(24);
  door->Send("\x1bOQ");  // F2
  EXPECT_EQ(door->WaitForExit(), 2);
  EXPECT_TRUE(caller.WaitForEnd()) << "the socket is shut down";
  ExpectExitPath("hang-up");
  EXPECT_TRUE(door->LineInCanonicalMode());
}

// Protocol drivers that leave a process that would go on sending, its
// number in "driver.pid" in the door's directory: one that waits for it and
// so never ends by itself, and one that ends at once, its process having
// left the driver's session (with the driver's handles).
constexpr char kDriverWaitingForever[] = "sleep 300 &\necho $! > driver.pid\nwait\n";
constexpr char kDriverLeavingASession[] = "setsid sleep 300 &\necho $! > driver.pid\nexit 0\n";

// Puts the driver in the door's directory, with dnrview.zip for it to send.
// Returns the PATH to run the door with.
std::string UseStuckDriver(const DoorFolder& folder, const std::string& body = kDriverWaitingForever) {
  folder.MakeDirectory("stuck-bin");
  folder.Write("stuck-bin/DSZ", "#!/bin/sh\n" + body);
  chmod(folder.Path("stuck-bin/DSZ").c_str(), 0755);
  folder.Write("dnrview.zip", "viewer");
  const char* path = std::getenv("PATH");
  return "PATH=" + folder.Path("stuck-bin") + ":" + (path != nullptr ? path : "");
}

// The number the stuck driver left, once it is there.
pid_t DriverLeftBehind(const DoorFolder& folder) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 20) {
    pid_t process = std::atoi(test_support::ReadFile(folder.Path("driver.pid")).c_str());
    if (process > 0) return process;
    Pause(20);
  }
  return -1;
}

TEST_F(LinesTest, SignalsEndTheDoorWhileAChildRunsAndNoChildOutlivesIt) {
  const struct {
    const char* name;
    int signal_number;
  } cases[] = {{"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};
  for (const auto& c : cases) {
    UseDoorSys();
    auto door = Start({}, {UseStuckDriver(folder)});
    ASSERT_TRUE(door->WaitForBytes(kEnterPrompt)) << c.name;
    door->Send("\r");
    ASSERT_TRUE(door->WaitForBytes(kMainScreenEnd)) << c.name;
    door->Send("O");
    ASSERT_TRUE(door->WaitForBytes(kProtocolQuestion)) << c.name;
    door->Send("Z");
    ASSERT_TRUE(door->WaitForBytes("Begin your transfer now")) << c.name;
    pid_t left_behind = DriverLeftBehind(folder);
    ASSERT_GT(left_behind, 0) << c.name;
    kill(door->pid(), c.signal_number);
    if (c.signal_number != SIGKILL) {
      EXPECT_EQ(door->WaitForExit(), 1) << c.name;
      ExpectExitPath(c.name);
      EXPECT_TRUE(door->LineInCanonicalMode()) << c.name << ": the terminal is put back";
    }
    EXPECT_TRUE(test_support::ProcessGoneWithin(left_behind, 5000)) << c.name << ": the driver's process has ended";
    kill(left_behind, SIGKILL);
    std::remove(folder.Path("driver.pid").c_str());
  }
}

TEST_F(LinesTest, WithTelnetADriverThatLeavesAProcessHoldingItsHandlesDoesNotHoldTheDoor) {
  // The driver's process leaves its session, so only the door's relay
  // itself can see that the driver has ended.
  SocketCaller caller;
  size_t mark = 0;
  auto door = StartTelnetViewerDownload(caller, UseStuckDriver(folder, kDriverLeavingASession), &mark);
  ASSERT_TRUE(door != nullptr);
  pid_t left_behind = DriverLeftBehind(folder);
  ASSERT_GT(left_behind, 0);
  EXPECT_TRUE(caller.WaitForBytes(kTransferDone, mark));
  caller.Send("\rQ");
  EXPECT_EQ(door->WaitForExit(), 0);
  kill(left_behind, SIGKILL);
}

TEST_F(LinesTest, ACallerWhoStopsReadingIsStillEndedThroughTheExitPath) {
  // A title screen far larger than the socket holds: the door is still
  // sending it when the caller's end fills up.
  folder.Write("dnr.ans", std::string(4 << 20, 'x'));
  const struct {
    const char* name;
    int signal_number;  // 0: none, the inactivity timeout ends the call
    int errorlevel;
  } cases[] = {{"SIGHUP", SIGHUP, 1}, {"SIGTERM", SIGTERM, 1}, {"inactivity", 0, 4}};
  for (const auto& c : cases) {
    UseDoorSys();
    SocketCaller caller;
    auto door = Start({"-HANDLE", std::to_string(caller.DoorEnd()), "-SILENT"}, {"DINORO_INACTIVITY=2"});
    caller.LetGoOfDoorEnd();
    Pause(300);  // the caller's end fills up meanwhile
    if (c.signal_number != 0) kill(door->pid(), c.signal_number);
    // Inactivity hangs up, which first gives the caller 10 seconds to take what was sent.
    EXPECT_EQ(door->WaitForExit(20000), c.errorlevel) << c.name;
    ExpectExitPath(c.name);
  }
}

TEST_F(LinesTest, SignalsDuringTheLocalNameWindowEndTheDoorThroughTheExitPath) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    auto door = Start({"-L"});
    door->RenderAsUtf8();
    ASSERT_TRUE(door->WaitForText("Your name:")) << signal_number;
    kill(door->pid(), signal_number);
    EXPECT_EQ(door->WaitForExit(), 1) << signal_number;
    const std::string& out = door->Output();
    EXPECT_EQ(out.substr(out.size() - 12), "\x1b[0m\x1b[?1049l") << signal_number << ": out of the alternate screen";
    EXPECT_TRUE(door->LineInCanonicalMode()) << signal_number << ": the console is put back";
  }
}

TEST_F(LinesTest, AConsoleThatHangsUpWithoutASignalDoesNotSpin) {
  // Beside a socket line the call goes on without the console.
  {
    UseDoorSys();
    SocketCaller caller;
    auto door = std::make_unique<DoorProcess>(folder.path(),
                                              std::vector<std::string>{"-HANDLE", std::to_string(caller.DoorEnd())},
                                              std::vector<std::string>{}, false);
    caller.LetGoOfDoorEnd();
    ASSERT_TRUE(caller.WaitForBytes(kEnterPrompt));
    ASSERT_TRUE(door->WaitForBytes("\x1b[?1049h"));
    door->CloseLine();
    Pause(100);
    EXPECT_LT(test_support::CpuTicksOverASecond(door->pid()), 30) << "the door waits without the console";
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForBytes(kMainScreenEnd));
    caller.Send("Q");
    EXPECT_EQ(door->WaitForExit(), 0);
  }
  // In a local session the console was the caller's only way in.
  auto door = std::make_unique<DoorProcess>(folder.path(), std::vector<std::string>{"-L", "-USERNAME", "Sysop"},
                                            std::vector<std::string>{}, false);
  door->RenderAsUtf8();
  ASSERT_TRUE(door->WaitForText(kEnterPrompt));
  door->CloseLine();
  EXPECT_EQ(door->WaitForExit(), 1);
}

TEST_F(LinesTest, AHandleThatBringsEndlessNulsDoesNotSpin) {
  int zeros = open("/dev/zero", O_RDWR);  // inherited by the door
  ASSERT_GE(zeros, 0);
  auto door = Start({"-B", "38400", "-P", "0", "-HANDLE", std::to_string(zeros), "-SILENT"});
  close(zeros);
  Pause(300);
  EXPECT_LT(test_support::CpuTicksOverASecond(door->pid()), 30) << "NULs are read and dropped, without spinning";
  kill(door->pid(), SIGTERM);
  EXPECT_EQ(door->WaitForExit(), 1);
}

}  // namespace
