// The installed door under a real BBS host, ENiGMA½, set up from the kit in
// tests/hosts/enigma and configured as a sysop does it: a door entry in the
// board's menu file with its Doors Menu item. Callers are inetutils telnet
// in an 80 x 25 terminal window that answers the host's cursor-position
// queries; they log in, type D at the Main Menu and the door's key at the
// Doors Menu. The door runs with DOOR.SYS on the host's pseudo-terminal and
// with DOOR32.SYS over the host's socket (socat connecting it); a visit
// with a pick and the five views, a ZModem download that real rz receives,
// Q; a hang-up in the picker; the inactivity timeout. The errorlevels are
// read from the host's log, the door's from its own. Every screen is
// compared cell by cell with the same visit on the door run directly on a
// pseudo-terminal with the drop file the host wrote; a UTF-8 caller
// (TERM=xterm), whose terminal takes a form feed as a line feed as
// xterm-class terminals do, sees the same screens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/support/temp_directory.hpp"
#include "toolkit/screen/cp437.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kTransferDone;
using e2e::kZmodemRequest;
using e2e::NowMs;
using e2e::ScreenCell;

constexpr char kUser[] = "tester";
constexpr char kPassword[] = "Secret-123";
// A login, a door's start and end, a ZModem session: each takes seconds
// under the host, far less than this.
constexpr int kHostDeadlineMs = 30000;
// The host draws some screens in pieces: a screen is whole once the line
// has been quiet this long.
constexpr int kQuietMs = 700;

// A word for sh, in single quotes.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A loopback port nothing listens on just now, for the host to listen on.
std::string FreeLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  std::string port;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = std::to_string(ntohs(address.sin_port));
  }
  close(probe);
  return port;
}

// The door as a sysop installs it (cmake --install to a prefix) and its
// door directory, built from the bundled sample guide.
struct InstalledDoor {
  InstalledDoor() {
    installed =
        Shell(Quoted(CMAKE_PROGRAM) + " --install " + Quoted(DINORO_BUILD_DIR) + " --prefix " + Quoted(prefix.path()) +
              " >/dev/null") == 0 &&
        Shell("env -i PATH=/usr/bin:/bin " + Quoted(prefix / "bin/dinoro-guide") + " build " +
              Quoted(DINORO_SOURCE_DIR "/sample/guide.json") + " " + Quoted(directory.path()) + " >/dev/null") == 0;
  }
  std::string Binary() const { return prefix / "bin/dinoro"; }
  // The events of the door's last run in its log (dinoro.log in the door
  // directory): what follows "TIMESTAMP node N ", from the last start on.
  std::vector<std::string> LastRun() const {
    std::vector<std::string> events;
    std::ifstream log(directory / "dinoro.log");
    for (std::string line; std::getline(log, line);) {
      const size_t node = line.find(" node ");
      if (node == std::string::npos) continue;
      const std::string event = line.substr(line.find(' ', node + 6) + 1);
      if (event.rfind("start ", 0) == 0) events.clear();
      events.push_back(event);
    }
    return events;
  }

  test_support::TempDirectory prefix;
  test_support::TempDirectory directory;
  bool installed = false;
};

// One ENiGMA½ of the test's own: set up in a fresh directory, listening on a
// port the system picked, with one caller account. Stopped at the end.
class EnigmaHost {
 public:
  EnigmaHost() : port_(FreeLoopbackPort()) {}
  ~EnigmaHost() {
    if (started_) Shell(Kit("stop") + " " + Quoted(directory_.path()) + " >/dev/null");
  }
  EnigmaHost(const EnigmaHost&) = delete;
  EnigmaHost& operator=(const EnigmaHost&) = delete;

  // Sets the host up (without achievement pop-ups, which would come between
  // a door's end and the Doors Menu).
  bool SetUp() {
    return Shell("ENIGMA_TELNET_PORT=" + port_ + " ENIGMA_ACHIEVEMENTS=off " + Kit("setup") + " " +
                 Quoted(directory_.path()) + " >" + Quoted(directory_ / "setup.out") + " 2>&1") == 0;
  }
  // A door entry and its Doors Menu item: add-door's options and words.
  bool AddDoor(const std::vector<std::string>& words) {
    std::string command = Kit("add-door");
    for (const std::string& word : words) command += " " + Quoted(word);
    return Shell(command + " >/dev/null") == 0;
  }
  // Starts the host as a sysop's service does, with a plain environment, and
  // makes the caller's account.
  bool Start() {
    started_ = Shell("env -i PATH=/usr/bin:/bin HOME=" + Quoted(directory_.path()) + " " + Kit("start") + " " +
                     Quoted(directory_.path()) + " >/dev/null") == 0;
    return started_ && Shell(Kit("new-caller") + " " + Quoted(directory_.path()) + " " + kUser + " " + kPassword +
                             " >/dev/null") == 0;
  }

  const std::string& Port() const { return port_; }
  const std::string& Directory() const { return directory_.path(); }
  pid_t Pid() const { return static_cast<pid_t>(std::atol(test_support::ReadFile(directory_ / "enigma.pid").c_str())); }
  // The node's drop directory, where the host writes the drop file.
  std::string DropDirectory() const { return directory_ / "enigma-bbs/drop/node1"; }

  // Each door's end as the host logs it ("Door exited"): its exit code, or
  // the signal that ended it.
  std::vector<std::string> DoorEnds() const {
    std::vector<std::string> ends;
    std::ifstream log(directory_ / "enigma-bbs/logs/enigma-bbs.log");
    for (std::string line; std::getline(log, line);) {
      const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
      if (!entry.is_object() || entry.value("msg", "") != "Door exited") continue;
      const nlohmann::json& code = entry["exitCode"];
      const nlohmann::json& signal = entry["signal"];
      const bool signalled = signal.is_number() && signal.get<int>() != 0;
      ends.push_back(signalled ? "signal " + signal.dump() : "exit code " + code.dump());
    }
    return ends;
  }
  // The door ends logged, once there are count of them (or at the deadline).
  std::vector<std::string> WaitForDoorEnds(size_t count) const {
    std::vector<std::string> ends;
    for (long deadline = NowMs() + kHostDeadlineMs; (ends = DoorEnds()).size() < count && NowMs() < deadline;) {
      usleep(20000);
    }
    return ends;
  }

 private:
  static std::string Kit(const char* script) { return Quoted(std::string(ENIGMA_KIT "/") + script); }

  test_support::TempDirectory directory_;
  std::string port_;
  bool started_ = false;
};

// A whole rendered screen, 25 rows of 80 cells.
struct Screen {
  std::vector<ScreenCell> cells;
  std::string text;  // the rows in UTF-8, one line each, for a failure's message
};

Screen Snapshot(const DoorProcess& terminal) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      screen.cells.push_back(terminal.At(row, column));
      char utf8[4];
      screen.text.append(utf8, toolkit::Cp437ToUtf8(screen.cells.back().character, utf8));
    }
    screen.text += "\n";
  }
  return screen;
}

// Whether two cells look the same: a blank shows its background only, so
// its foreground colour (a clear leaves the pen's in it) is not compared.
bool LookTheSame(ScreenCell a, ScreenCell b) {
  constexpr uint8_t kBackground = 0x70;
  if (a.character != b.character) return false;
  return a.character == ' ' ? (a.attribute & kBackground) == (b.attribute & kBackground) : a.attribute == b.attribute;
}

// The first cell in which two screens look different ("row R column C:
// ..."), or "".
std::string FirstDifference(const Screen& expected, const Screen& seen) {
  for (size_t i = 0; i < expected.cells.size() && i < seen.cells.size(); ++i) {
    const ScreenCell a = expected.cells[i];
    const ScreenCell b = seen.cells[i];
    if (!LookTheSame(a, b)) {
      return "row " + std::to_string(i / 80 + 1) + " column " + std::to_string(i % 80 + 1) + ": expected '" +
             std::string(1, static_cast<char>(a.character)) + "' in " + std::to_string(a.attribute) + ", seen '" +
             std::string(1, static_cast<char>(b.character)) + "' in " + std::to_string(b.attribute) + "\nexpected:\n" +
             expected.text + "seen:\n" + seen.text;
    }
  }
  return "";
}

// Reads until nothing has come for kQuietMs (or the deadline has passed).
void Settle(DoorProcess& terminal) {
  for (long deadline = NowMs() + kHostDeadlineMs; NowMs() < deadline;) {
    const size_t mark = terminal.Mark();
    terminal.WaitForBytes("\x01\x02 never sent", mark, kQuietMs);
    if (terminal.Mark() == mark) return;
  }
}

// Waits for one of the markers after the mark, then until the screen is
// whole; the index of the first marker seen, -1 at the deadline.
int Step(DoorProcess& terminal, size_t mark, const std::vector<std::string>& markers) {
  for (long deadline = NowMs() + kHostDeadlineMs; NowMs() < deadline;) {
    size_t first = std::string::npos;
    int found = -1;
    for (size_t i = 0; i < markers.size(); ++i) {
      const size_t at = terminal.Output().find(markers[i], mark);
      if (at != std::string::npos && at < first) {
        first = at;
        found = static_cast<int>(i);
      }
    }
    if (found >= 0) {
      Settle(terminal);
      return found;
    }
    terminal.WaitForBytes("\x01\x02 never sent", terminal.Mark(), 50);
  }
  return -1;
}

// Types keys and waits, as long as a host may take, for the awaited bytes
// after them, then until the screen is whole.
bool PressAndSettle(DoorProcess& terminal, const std::string& keys, const std::string& awaited) {
  if (!terminal.Press(keys, awaited, kHostDeadlineMs)) return false;
  Settle(terminal);
  return true;
}

// A caller: inetutils telnet in a terminal window of its own, rendered as a
// BBS terminal renders code page 437 (TERM=ansi) or as an xterm-class
// terminal renders UTF-8 (TERM=xterm).
class Caller {
 public:
  enum class Terminal { kBbsCp437, kXtermUtf8 };
  Caller(const EnigmaHost& host, Terminal kind)
      : terminal_(DoorProcess::Program{"/usr/bin/inetutils-telnet"}, home_.path(), {"127.0.0.1", host.Port()},
                  {kind == Terminal::kXtermUtf8 ? "TERM=xterm" : "TERM=ansi"}) {
    if (kind == Terminal::kXtermUtf8) terminal_.RenderAsUtf8();
    terminal_.AnswerQueries();
  }
  DoorProcess& terminal() { return terminal_; }

  // From the connection up to the Doors Menu: the login, then D at the Main Menu.
  bool LogInToTheDoorsMenu() { return LogIn() && PressAndSettle(terminal_, "D\r", "Doors Menu"); }
  // From the Doors Menu into the door, up to its title.
  bool OpenDoor(const std::string& key) { return PressAndSettle(terminal_, key + "\r", kEnterPrompt); }

 private:
  // From the connection up to the Main Menu, through the host's screens.
  bool LogIn() {
    if (Step(terminal_, 0, {"log off"}) != 0) return false;
    size_t mark = terminal_.Mark();
    terminal_.Send("\r");
    if (Step(terminal_, mark, {"PASSW_"}) != 0) return false;
    mark = terminal_.Mark();
    terminal_.Send(std::string(kUser) + "\r" + kPassword + "\r");
    for (;;) {
      const int seen = Step(terminal_, mark, {"Main Menu", "erform global newscan", "eyboard", "yEAH!"});
      if (seen <= 0) return seen == 0;
      mark = terminal_.Mark();
      terminal_.Send(seen == 1 ? "n" : "\r");
    }
  }

  test_support::TempDirectory home_;
  DoorProcess terminal_;
};

// One step of a visit: the keys, what ends the screen they bring, and the
// screen's name.
struct VisitStep {
  std::string keys;
  std::string awaited;
  std::string screen;
};

// Title, main screen, the picker, the pick, the five views.
std::vector<VisitStep> Visit() {
  std::vector<VisitStep> steps = {{"\r", kMainScreenEnd, "main screen"},
                                  {"L", kPickerTitle, "picker"},
                                  {"\r", kMainScreenEnd, "main screen after the pick"}};
  for (const char* view : {"1", "2", "3", "4", "5"}) {
    steps.push_back({view, kEnterPrompt, std::string("view ") + view});
    steps.push_back({"\r", kMainScreenEnd, std::string("main screen after view ") + view});
  }
  return steps;
}

// Goes through the visit from the title, keeping each screen; false at the
// first screen that did not come.
bool RunVisit(DoorProcess& terminal, std::vector<Screen>* screens) {
  screens->push_back(Snapshot(terminal));
  for (const VisitStep& step : Visit()) {
    if (!PressAndSettle(terminal, step.keys, step.awaited)) {
      ADD_FAILURE() << "no " << step.screen;
      return false;
    }
    screens->push_back(Snapshot(terminal));
  }
  return true;
}

// The same visit on the door run directly on a pseudo-terminal, in a node
// directory of its own with a copy of the drop file the host wrote.
std::vector<Screen> DirectVisit(const InstalledDoor& door, const std::string& drop_file) {
  test_support::TempDirectory node;
  const std::string name = fs::path(drop_file).filename();
  test_support::WriteFile(node / name, test_support::ReadFile(drop_file));
  DoorProcess direct(DoorProcess::Program{door.Binary()}, node.path(),
                     {"-D", node / name, "-DOORDIR", door.directory.path()}, {"PATH=/usr/bin:/bin"});
  std::vector<Screen> screens;
  if (Step(direct, 0, {kEnterPrompt}) == 0) RunVisit(direct, &screens);
  direct.Send("Q");
  direct.WaitForExit();
  return screens;
}

void ExpectSameScreens(const std::vector<Screen>& expected, const std::vector<Screen>& seen) {
  ASSERT_EQ(seen.size(), expected.size());
  const std::vector<VisitStep> steps = Visit();
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i == 0 ? std::string("title") : steps[i - 1].screen);
    const std::string difference = FirstDifference(expected[i], seen[i]);
    if (!difference.empty()) ADD_FAILURE() << difference;
  }
}

// The processes below the host, apart from the host itself.
std::vector<std::string> HostDescendants(pid_t host) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const pid_t process = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
    if (process <= 0 || process == host) continue;
    pid_t ancestor = process;
    for (int depth = 0; depth < 8 && ancestor > 1; ++depth) {
      const std::string stat = test_support::ReadFile("/proc/" + std::to_string(ancestor) + "/stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) break;
      ancestor = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
      if (ancestor == host) {
        found.push_back(test_support::ReadFile("/proc/" + std::to_string(process) + "/comm"));
        break;
      }
    }
  }
  return found;
}

bool NoHostDescendantsWithin(pid_t host, int deadline_ms) {
  for (long deadline = NowMs() + deadline_ms; NowMs() < deadline; usleep(20000)) {
    if (HostDescendants(host).empty()) return true;
  }
  return false;
}

class EnigmaHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(door.installed);
    ASSERT_TRUE(host.SetUp()) << test_support::ReadFile(host.Directory() + "/setup.out");
  }
  // The door's arguments in an entry: the drop file and node the host
  // fills in, the door directory, the terminal found out by the probe,
  // downloads that survive the host's line-end rewriting.
  std::vector<std::string> DoorArguments() const {
    return {"-D",        "{dropFilePath}", "-N",         "{node}", "-DOORDIR", door.directory.path(),
            "-TERMINAL", "DETECT",         "-ESCAPECTRL"};
  }
  // The door's entries, then the host started: with DOOR.SYS on the host's
  // pseudo-terminal, and with DOOR32.SYS over the host's socket, which socat
  // connects the door to.
  void AddDoorsAndStart() {
    const std::vector<std::string> arguments = DoorArguments();
    std::vector<std::string> stdio = {"--drop", "DOOR", host.Directory(), "DINORO", door.Binary()};
    stdio.insert(stdio.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(host.AddDoor(stdio));
    std::string exec = "EXEC:" + door.Binary();
    for (const std::string& argument : arguments) exec += " " + argument;
    const std::vector<std::string> socket = {"--drop",
                                             "DOOR32",
                                             "--io",
                                             "socket",
                                             host.Directory(),
                                             "DINOROSOCK",
                                             "/usr/bin/socat",
                                             "TCP:127.0.0.1:{srvPort}",
                                             exec};
    ASSERT_TRUE(host.AddDoor(socket));
    ASSERT_TRUE(host.Start());
  }

  InstalledDoor door;
  EnigmaHost host;
};

// The door's start line in its log under the host: the probe answered, the
// host's line-end rewriting seen, the terminal's kind of clear.
std::string StartLine(const std::string& caller, const char* clear, const std::string& drop_file) {
  return "start caller \"" + caller + "\" line standard handles terminal CP437 detected clear " + clear +
         " escape-control on drop file " + drop_file;
}

TEST_F(EnigmaHostTest, ACp437CallerVisitsPicksViewsAndDownloadsWithDoorSysOnStdioAndDoor32SysOnTheSocket) {
  AddDoorsAndStart();
  Caller caller(host, Caller::Terminal::kBbsCp437);
  ASSERT_TRUE(caller.LogInToTheDoorsMenu());
  DoorProcess& terminal = caller.terminal();
  const struct {
    const char* key;
    const char* drop_file;
    const char* caller;  // DOOR.SYS names the caller by the real name, DOOR32.SYS by the user name
    // On the socket the host logs how socat ended (SIGHUP from the host
    // once the connection closed), not the door's errorlevel.
    const char* host_logs;
  } doors[] = {{"DINORO", "DOOR.SYS", "Tester", "exit code 0"}, {"DINOROSOCK", "door32.sys", "tester", nullptr}};
  size_t ends = 0;
  for (const auto& d : doors) {
    SCOPED_TRACE(d.key);
    ASSERT_TRUE(caller.OpenDoor(d.key));
    const std::string drop_file = host.DropDirectory() + "/" + d.drop_file;
    test_support::TempDirectory kept;
    test_support::WriteFile(kept / d.drop_file, test_support::ReadFile(drop_file));
    ASSERT_FALSE(test_support::ReadFile(kept / d.drop_file).empty());
    std::vector<Screen> screens;
    ASSERT_TRUE(RunVisit(terminal, &screens));

    // The protocol menu offers ZModem alone; rz on the caller's end of
    // telnet receives the packet byte for byte.
    ASSERT_TRUE(PressAndSettle(terminal, "D", kProtocolQuestion));
    EXPECT_TRUE(terminal.WaitForText("XModem and YModem cannot pass this BBS's line."));
    const size_t mark = terminal.Mark();
    terminal.Send("z");
    ASSERT_TRUE(terminal.WaitForBytes(kZmodemRequest, mark, kHostDeadlineMs));
    test_support::TempDirectory received;
    e2e::TerminalCaller line(terminal);
    EXPECT_EQ(e2e::Receive(line, e2e::FindSender(host.Pid(), "sz", false), received.path(), {"rz", "-q"}), 0);
    EXPECT_TRUE(terminal.WaitForBytes(kTransferDone, mark, kHostDeadlineMs));
    const std::string sent = test_support::ReadFile(door.directory / "temp/1/ROSA.dnr");
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(test_support::ReadFile(received / "ROSA.dnr"), sent);
    ASSERT_TRUE(PressAndSettle(terminal, "\r", kMainScreenEnd));

    ASSERT_TRUE(PressAndSettle(terminal, "Q", "Doors Menu")) << "back at the Doors Menu after Q";
    const std::vector<std::string> logged = host.WaitForDoorEnds(++ends);
    ASSERT_EQ(logged.size(), ends);
    if (d.host_logs != nullptr) {
      EXPECT_EQ(logged.back(), d.host_logs);
    }
    EXPECT_EQ(door.LastRun(),
              (std::vector<std::string>{StartLine(d.caller, "form-feed", drop_file), "pick 1 \"Mama Rosa's Trattoria\"",
                                        "download ROSA.dnr protocol ZModem: sent", "exit errorlevel 0"}));
    EXPECT_FALSE(fs::exists(drop_file)) << "the host deletes the drop file when the door has ended";

    ExpectSameScreens(DirectVisit(door, kept / d.drop_file), screens);
  }
}

TEST_F(EnigmaHostTest, AHangUpInThePickerEndsTheDoorWithErrorlevel1AndLeavesNoProcessRunning) {
  AddDoorsAndStart();
  const struct {
    const char* key;
    const char* host_logs;  // on the socket: socat's end, whichever comes first
  } doors[] = {{"DINORO", "exit code 1"}, {"DINOROSOCK", nullptr}};
  size_t ends = 0;
  for (const auto& d : doors) {
    SCOPED_TRACE(d.key);
    Caller caller(host, Caller::Terminal::kBbsCp437);
    ASSERT_TRUE(caller.LogInToTheDoorsMenu());
    ASSERT_TRUE(caller.OpenDoor(d.key));
    DoorProcess& terminal = caller.terminal();
    ASSERT_TRUE(PressAndSettle(terminal, "\r", kMainScreenEnd));
    ASSERT_TRUE(PressAndSettle(terminal, "L", kPickerTitle));
    ASSERT_FALSE(HostDescendants(host.Pid()).empty()) << "the door runs";
    // The caller closes the terminal window: telnet ends, and the connection with it.
    terminal.CloseLine();
    terminal.WaitForExit();
    const std::vector<std::string> logged = host.WaitForDoorEnds(++ends);
    ASSERT_EQ(logged.size(), ends);
    if (d.host_logs != nullptr) {
      EXPECT_EQ(logged.back(), d.host_logs);
    }
    EXPECT_TRUE(NoHostDescendantsWithin(host.Pid(), kHostDeadlineMs))
        << testing::PrintToString(HostDescendants(host.Pid()));
    const std::vector<std::string> run = door.LastRun();
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.back(), "exit errorlevel 1");
  }
}

TEST_F(EnigmaHostTest, InactivityEndsTheDoorWithErrorlevel4AndTheCallerStaysOnTheBoard) {
  // The entry's environment is all the door gets from the host, PATH included.
  std::vector<std::string> entry = {
      "--drop",         "DOOR",   "--env",      "PATH=/usr/bin:/bin", "--env", "DINORO_INACTIVITY=5",
      host.Directory(), "DINORO", door.Binary()};
  for (const std::string& argument : DoorArguments()) entry.push_back(argument);
  ASSERT_TRUE(host.AddDoor(entry));
  ASSERT_TRUE(host.Start());
  Caller caller(host, Caller::Terminal::kBbsCp437);
  ASSERT_TRUE(caller.LogInToTheDoorsMenu());
  ASSERT_TRUE(caller.OpenDoor("DINORO"));
  DoorProcess& terminal = caller.terminal();
  const size_t mark = terminal.Mark();
  ASSERT_EQ(Step(terminal, mark, {"Doors Menu"}), 0) << "back at the Doors Menu without a key";
  EXPECT_EQ(host.WaitForDoorEnds(1), std::vector<std::string>{"exit code 4"});
  const std::vector<std::string> run = door.LastRun();
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.back(), "exit errorlevel 4");
  EXPECT_TRUE(PressAndSettle(terminal, "Q\r", "Main Menu")) << "the caller is still on the board";
}

TEST_F(EnigmaHostTest, AUtf8CallerOnAnXtermClassTerminalSeesEveryScreenAsTheDoorDrawsIt) {
  AddDoorsAndStart();
  Caller caller(host, Caller::Terminal::kXtermUtf8);
  ASSERT_TRUE(caller.LogInToTheDoorsMenu());
  DoorProcess& terminal = caller.terminal();
  const size_t door_start = terminal.Mark();
  ASSERT_TRUE(caller.OpenDoor("DINORO"));
  const std::string drop_file = host.DropDirectory() + "/DOOR.SYS";
  test_support::TempDirectory kept;
  test_support::WriteFile(kept / "DOOR.SYS", test_support::ReadFile(drop_file));
  std::vector<Screen> screens;
  ASSERT_TRUE(RunVisit(terminal, &screens));
  ASSERT_TRUE(PressAndSettle(terminal, "Q", "Doors Menu"));
  // The host translated the door's code page 437 into UTF-8 for this caller.
  const std::string door_output = terminal.OutputSince(door_start);
  EXPECT_NE(door_output.find("\u2500\u2500"), std::string::npos);
  EXPECT_EQ(door_output.find('\xc4'), std::string::npos);
  // The form feed of the start-up probe is the last: this terminal takes one as a line feed.
  const size_t probe = door_output.find(" \f\x1b[6n");
  ASSERT_NE(probe, std::string::npos);
  EXPECT_EQ(door_output.find('\f', probe + 2), std::string::npos);
  const std::vector<std::string> run = door.LastRun();
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.front(), StartLine("Tester", "ANSI", drop_file));
  ExpectSameScreens(DirectVisit(door, kept / "DOOR.SYS"), screens);
}

}  // namespace
