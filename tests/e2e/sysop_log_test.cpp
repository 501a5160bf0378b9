// The sysop's log as the real door writes it: the problems a sysop must be
// able to look up (a drop file not found, a serial device that cannot be
// opened, master.dat missing or short, a packet or a stand-in missing), a
// log the setting sends elsewhere or turns off, and never a byte of it on
// the caller's line; a log that is a FIFO or the caller's own line, and a
// file-size limit reached, which neither hold nor end the call.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_access.hpp"
#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kReturningToBbs;
using test_support::MakeRestaurant;

// Runs the door as a separate process in a temporary folder, drives it by key presses to a known
// screen, and then compares its exit code, its output and the events in its log with exact
// expectations. Most of the calls go through the fixture's helpers: start at the main screen,
// quit, then read the events after the start line. The log is read after the door has exited, so
// its closing event is there too. Tests that count events across several cases give each case a
// folder of its own, since a shared log would carry events over.
const std::vector<std::string> kRemoteCaller = {"-B", "38400", "-P", "0"};

// PATH with the stand-ins first, or without them.
std::string PathSetting(bool stand_ins) {
  const char* path = std::getenv("PATH");
  return std::string("PATH=") + (stand_ins ? DINORO_STANDIN_PATH ":" : "") + (path != nullptr ? path : "");
}

class SysopLogTest : public ::testing::Test {
 protected:
  // The door in the folder as a remote caller at the main screen.
  static std::unique_ptr<DoorProcess> StartAtMainScreen(const DoorFolder& folder,
                                                        std::vector<std::string> environment = {PathSetting(true)}) {
    auto door = std::make_unique<DoorProcess>(folder.path(), kRemoteCaller, environment);
    // These checks don't stop the helper, so a caller gets the door back even when a screen never
    // came.
    EXPECT_TRUE(door->WaitForBytes(kEnterPrompt));
    EXPECT_TRUE(door->Press("\r", kMainScreenEnd));
    return door;
  }

  // Quits the door from the main screen; its errorlevel.
  static int Quit(DoorProcess& door) {
    EXPECT_TRUE(door.Press("Q", kReturningToBbs));
    return door.WaitForExit();
  }

  // The folder's events after the start line.
  static std::vector<std::string> EventsAfterStart(const DoorFolder& folder) {
    std::vector<std::string> events = folder.LoggedEvents();
    EXPECT_FALSE(events.empty());
    if (!events.empty()) {
      // Only the beginning of the start line is compared; the rest is left open. The line is then
      // removed, so tests can list just the events they cause.
      EXPECT_EQ(events.front().rfind("start caller ", 0), 0u) << events.front();
      events.erase(events.begin());
    }
    return events;
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's log.
  DoorFolder folder;
};

TEST_F(SysopLogTest, ADropFileNotFoundIsLoggedWithWhereItWasLookedFor) {
  DoorProcess door(folder.path(), {"-D", "/nonexistent/bbs/node1"});
  EXPECT_EQ(door.WaitForExit(), 0);
  // The whole list is compared, which also shows that a call failing this early logs no start
  // line.
  EXPECT_EQ(folder.LoggedEvents(),
            (std::vector<std::string>{
                "problem: Unable to read door information (drop) file. Looked in: /nonexistent/bbs/node1",
                "exit errorlevel 0"}));
}

TEST_F(SysopLogTest, ASerialDeviceThatCannotBeOpenedIsLogged) {
  // Port 0 is reported as COM1, and DINORO_COM1 supplies the device path that ends up in the
  // message.
  DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-SILENT"}, {"DINORO_COM1=/nonexistent/ttyS9"});
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(folder.LoggedEvents(),
            (std::vector<std::string>{
                "problem: Unable to open serial device /nonexistent/ttyS9 for COM1: No such file or directory.",
                "exit errorlevel 1"}));
}

TEST_F(SysopLogTest, AMissingOrShortMasterFileIsLoggedAfterTheStart) {
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
  // The file is written through the helper only to get the bytes of one valid record, from which
  // the short file is built.
  const std::string whole_record = test_support::ReadFile(folder.Path("master.dat"));
  const struct {
    const char* name;
    std::string bytes;  // master.dat, or none when empty
    std::string problem;
  } cases[] = {
      {"missing", "", "missing or empty: no restaurants"},
      {"cut in its second record", whole_record + std::string(50, 'x'),
       "short: 230 bytes, 1 whole records of 180 bytes read"},
  };
  for (const auto& c : cases) {
    DoorFolder here;
    if (!c.bytes.empty()) here.Write("master.dat", c.bytes);
    auto door = StartAtMainScreen(here);
    EXPECT_EQ(Quit(*door), 0) << c.name;
    const std::vector<std::string> events = EventsAfterStart(here);
    // Stops here on a wrong count, because the lines below index both events.
    ASSERT_EQ(events.size(), 2u) << c.name << testing::PrintToString(events);
    // The folder's path differs from run to run, so the event is checked by its beginning and its
    // end, leaving the path between them out.
    EXPECT_EQ(events[0].rfind("problem: master.dat in /", 0), 0u) << events[0];
    EXPECT_EQ(events[0].substr(events[0].size() - c.problem.size()), c.problem) << c.name;
    EXPECT_EQ(events[1], "exit errorlevel 0") << c.name;
  }
}

TEST_F(SysopLogTest, AMissingPacketOrStandInIsLoggedWithTheCommandThatFailed) {
  const struct {
    const char* name;
    bool stand_ins;
    const char* problem;
  } cases[] = {
      {"packet missing", true,
       "problem: child program failed with exit code 9: pkunzip .\\packet\\STEAK.dnr .\\temp\\1"},
      {"stand-in missing", false, "problem: child program not started: pkunzip .\\packet\\STEAK.dnr .\\temp\\1"},
  };
  for (const auto& c : cases) {
    DoorFolder here;
    here.WriteMaster({MakeRestaurant("Steak House", 4, 1, 2, 1, 2, "STEAK")});
    auto door = StartAtMainScreen(here, {PathSetting(c.stand_ins)});
    ASSERT_TRUE(door->Press("L", kPickerTitle));
    // The main screen must come back although unpacking failed: the failure goes to the log and
    // the call goes on.
    ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
    EXPECT_EQ(Quit(*door), 0) << c.name;
    // Order matters: the failed command is logged before the pick that caused it, and the pick is
    // logged all the same.
    const std::vector<std::string> expected{c.problem, "pick 1 \"Steak House\"", "exit errorlevel 0"};
    EXPECT_EQ(EventsAfterStart(here), expected) << c.name;
  }
}

TEST_F(SysopLogTest, TheSettingNamesAnotherPlaceOrNone) {
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
  test_support::TempDirectory elsewhere;
  const std::string place = elsewhere / "door.log";
  auto door = StartAtMainScreen(folder, {PathSetting(true), "DINORO_LOG=" + place});
  EXPECT_EQ(Quit(*door), 0);
  // The setting moves the log rather than adding a second one, so the default file must not
  // appear.
  EXPECT_FALSE(folder.Exists("dinoro.log"));
  const std::string logged = test_support::ReadFile(place);
  EXPECT_NE(logged.find(" node 1 start caller "), std::string::npos) << logged;
  EXPECT_NE(logged.find(" node 1 exit errorlevel 0\n"), std::string::npos) << logged;
  // Log lines carry the node number in this form, which makes it a marker to search for in the
  // caller's output.
  EXPECT_EQ(door->Output().find(" node 1 "), std::string::npos) << "nothing of the log on the caller's line";
  // A dash and an empty value both turn the log off. The folder can be reused because the first
  // call left no default log in it.
  for (const char* none : {"DINORO_LOG=-", "DINORO_LOG="}) {
    auto quiet = StartAtMainScreen(folder, {PathSetting(true), none});
    EXPECT_EQ(Quit(*quiet), 0) << none;
    EXPECT_FALSE(folder.Exists("dinoro.log")) << none;
  }
}

// A call from a Synchronet DOOR.SYS (node 3) with the environment given.
std::unique_ptr<DoorProcess> StartFromDoorSys(const DoorFolder& folder, const std::vector<std::string>& environment) {
  // Written afresh for each call, because the door rewrites the drop file when a call ends and the
  // next case must start from the same content.
  folder.Write("DOOR.SYS", e2e::DropFileFixture("synchronet_DOOR.SYS"));
  return std::make_unique<DoorProcess>(folder.path(), std::vector<std::string>{}, environment);
}

TEST_F(SysopLogTest, ALogThatIsAFifoOrTheCallersLineHoldsNothingUpAndIsNotWritten) {
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
  // Opening a FIFO for writing normally blocks until a reader comes, and here none does, so a
  // plain open would hang the door before its title.
  ASSERT_EQ(mkfifo(folder.Path("dinoro.log").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string setting;
  } logs[] = {
      {"the default log, a FIFO nobody reads", PathSetting(true)},
      {"DINORO_LOG naming the FIFO", "DINORO_LOG=" + folder.Path("dinoro.log")},
      {"DINORO_LOG naming the caller's line", "DINORO_LOG=/dev/stdout"},
  };
  for (const auto& log : logs) {
    auto door = StartFromDoorSys(folder, {PathSetting(true), log.setting});
    // Waiting for the prompt proves that the log did not hold up the start, and makes the signal
    // arrive during a running call.
    ASSERT_TRUE(door->WaitForBytes(kEnterPrompt)) << log.name << ": the title at once";
    kill(door->pid(), SIGTERM);
    EXPECT_EQ(door->WaitForExit(), 1) << log.name << ": SIGTERM ends the door";
    // Even a call ended by a signal must hand its drop file back to the host updated.
    EXPECT_EQ(test_support::ReadFile(folder.Path("DOOR.SYS")), e2e::SynchronetDoorSysWrittenBack()) << log.name;
    EXPECT_EQ(door->Output().find(" node 3 "), std::string::npos) << log.name << ": nothing of the log on the line";
  }
}

TEST_F(SysopLogTest, AFileSizeLimitReachedByTheLogEndsNeitherTheCallNorItsWriteBack) {
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
  // The log stands 20 bytes short of the limit: no line of the call fits.
  constexpr rlim_t kLimit = 64 * 1024;
  // 65536 - 21 = 65515 filler bytes and a newline make 65516, which leaves 20 bytes below the
  // limit. The newline ends the filler line, so a later entry would begin a line of its own.
  const std::string full_log = std::string(kLimit - 21, 'x') + "\n";
  folder.Write("dinoro.log", full_log);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // Only the soft limit is lowered. The hard limit keeps its old value, since an unprivileged
  // process could not raise it again afterwards.
  const rlimit limited{kLimit, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The door inherits the limit when it is started, so the test lowers its own limit just around
  // the start and restores it before going on. Exceeding it raises SIGXFSZ, which by default kills
  // the process.
  auto door = StartFromDoorSys(folder, {PathSetting(true)});
  setrlimit(RLIMIT_FSIZE, &before);
  ASSERT_TRUE(door->WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(door->Press("\r", kMainScreenEnd));
  EXPECT_EQ(Quit(*door), 0);
  EXPECT_EQ(test_support::ReadFile(folder.Path("DOOR.SYS")), e2e::SynchronetDoorSysWrittenBack());
  EXPECT_TRUE(door->LineInCanonicalMode()) << "the terminal put back";
  // A write that crosses the limit can be cut to the bytes that still fit, so equality shows that
  // not even 20 bytes of an entry were added.
  EXPECT_EQ(test_support::ReadFile(folder.Path("dinoro.log")), full_log) << "no line cut at the limit";
}

TEST_F(SysopLogTest, TheCommandLinesRefusalsAndAnswersWriteNoLog) {
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    std::string printed;  // how the output begins
  } cases[] = {
      {{"-?"}, 1, "AVALIABLE COMMAND LINE OPTIONS (Some can be overriden by config/drop file)\r\n"},
      {{"--help"}, 0, "Usage: dinoro [option ...]"},
      {{"--version"}, 0, "dinoro " DINORO_VERSION " (Dinoro Release 0896)\r\n"},
      {{"-N"}, 1, "Missing parameter for option: -N\r\n"},
      {{"-TERMINAL", "vt52"}, 1, "Unknown value for option -TERMINAL: vt52\r\n"},
      {{"-CONFIG", "door.cfg"}, 1, "Refused option -CONFIG door.cfg: the door reads no configuration file"},
  };
  for (const auto& c : cases) {
    DoorProcess door(folder.path(), c.arguments, {"DINORO_DIRECTORY=" + folder.path()});
    EXPECT_EQ(door.WaitForExit(), c.exit_code) << c.arguments[0];
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // allows more output after it.
    EXPECT_EQ(door.Output().rfind(c.printed, 0), 0u) << door.Output();
    EXPECT_FALSE(folder.Exists("dinoro.log")) << c.arguments[0];
  }
}

// The door run by another user than the door directory's owner: as nobody
// when the test runs as root, else as the test's user in a directory made
// read-only.
TEST_F(SysopLogTest, FilesTheDoorsUserCannotWriteAreToldAfterTheLastScreenAndLoggedWhereItCan) {
  // Root passes ordinary permission checks, so as root the door must run under another uid;
  // otherwise removing the write bits is enough to stop the owner.
  const bool root = geteuid() == 0;
  const std::string user = root ? "nobody (uid 65534)" : platform::EffectiveUserText();
  const std::string owner = root ? "root" : platform::AccessOf(folder.path()).owner;
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
  folder.MakeDirectory("temp");
  // The expected message holds the resolved path, which differs from the folder's own path if a
  // symbolic link lies on the way.
  const std::string door_directory = std::filesystem::canonical(folder.path()).string();
  // The unwritable case must come first: both passes share the folder, and the log made in the
  // second would break the first one's check that none exists.
  for (const bool log_writable : {false, true}) {
    // Only the directory's own write right (for the log) changes between the cases.
    chmod(folder.path().c_str(), root ? (log_writable ? 0777 : 0755) : (log_writable ? 0755 : 0555));
    // With 0755 the owner may write but nobody may not; with 0555 the owner can't either. The same
    // reasoning gives 0644 and 0444 for the master file.
    chmod(folder.Path("temp").c_str(), root ? 0755 : 0555);
    chmod(folder.Path("master.dat").c_str(), root ? 0644 : 0444);
    std::vector<std::string> arguments = kRemoteCaller;
    DoorProcess::Program program{DINORO_BINARY};
    if (root) {
      // The program to run follows setpriv's options, and the door's own arguments come after it:
      // setpriv --reuid=65534 ... DINORO_BINARY -B 38400 -P 0.
      arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", DINORO_BINARY});
      program.path = "/usr/bin/setpriv";
    }
    DoorProcess door(program, folder.path(), arguments, {PathSetting(true)});
    ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
    ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
    // Marked before quitting, so that the message counts only if it comes after the key press and
    // not on an earlier screen.
    const size_t quit = door.Mark();
    ASSERT_TRUE(door.Press("Q", kReturningToBbs));
    EXPECT_EQ(door.WaitForExit(), 0);
    // The message lists the master file and temp in both passes, and the directory itself only
    // while the log can't be created there.
    const std::string problem = "the door's user " + user + " cannot write " + door_directory +
                                "/master.dat (owned by " + owner + ", mode " + (root ? "0644" : "0444") +
                                "; the door shows no restaurants), " + door_directory + "/temp (owned by " + owner +
                                ", mode " + (root ? "0755" : "0555") + "; no packet is unpacked or sent)" +
                                (log_writable ? ""
                                              : ", " + door_directory + " (owned by " + owner + ", mode " +
                                                    (root ? "0755" : "0555") + "; no sysop's log)") +
                                ". Give master.dat, temp/ and dinoro.log in the door directory to that user.";
    // After the door's last screen, where nothing clears it.
    EXPECT_NE(door.OutputSince(quit).find("Dinoro: " + problem + "\r\n"), std::string::npos) << door.OutputSince(quit);
    if (log_writable) {
      const std::vector<std::string> events = EventsAfterStart(folder);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.front(), "problem: " + problem);
    } else {
      EXPECT_FALSE(folder.Exists("dinoro.log"));
    }
  }
  // Deleting a file needs write permission on the directory that holds it, so both directories get
  // it back for the folder's removal; master.dat needs no change.
  chmod(folder.path().c_str(), 0700);
  chmod(folder.Path("temp").c_str(), 0700);
}

}  // namespace
