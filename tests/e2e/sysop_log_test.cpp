// The sysop's log as the real door writes it: the problems a sysop must be
// able to look up (a drop file not found, a serial device that cannot be
// opened, master.dat missing or short, a packet or a stand-in missing), a
// log the setting sends elsewhere or turns off, and never a byte of it on
// the caller's line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using test_support::MakeRestaurant;

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
const std::vector<std::string> kRemoteCaller = {"-B", "38400", "-P", "0"};

// PATH with the stand-ins first, or without them.
std::string PathSetting(bool stand_ins) {
  const char* path = std::getenv("PATH");
  return std::string("PATH=") + (stand_ins ? DINORO_STAND_INS ":" : "") + (path != nullptr ? path : "");
}

class SysopLogTest : public ::testing::Test {
 protected:
  // The door in the folder as a remote caller at the main screen.
  static std::unique_ptr<DoorProcess> StartAtMainScreen(const DoorFolder& folder,
                                                        std::vector<std::string> environment = {PathSetting(true)}) {
    auto door = std::make_unique<DoorProcess>(folder.path(), kRemoteCaller, environment);
    EXPECT_TRUE(door->WaitForBytes("[ENTER]"));
    Press(*door, "\r", kMainScreenEnd);
    return door;
  }

  static void Press(DoorProcess& door, const std::string& keys, const std::string& awaited) {
    const size_t mark = door.Mark();
    door.Send(keys);
    ASSERT_TRUE(door.WaitForBytes(awaited, mark)) << "after " << keys;
  }

  // Quits the door from the main screen; its errorlevel.
  static int Quit(DoorProcess& door) {
    Press(door, "Q", "Returning to BBS");
    return door.WaitForExit();
  }

  // The folder's events after the start line.
  static std::vector<std::string> EventsAfterStart(const DoorFolder& folder) {
    std::vector<std::string> events = folder.LoggedEvents();
    EXPECT_FALSE(events.empty());
    if (!events.empty()) {
      EXPECT_EQ(events.front().rfind("start caller ", 0), 0u) << events.front();
      events.erase(events.begin());
    }
    return events;
  }

  DoorFolder folder;
};

TEST_F(SysopLogTest, ADropFileNotFoundIsLoggedWithWhereItWasLookedFor) {
  DoorProcess door(folder.path(), {"-D", "/nonexistent/bbs/node1"});
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(folder.LoggedEvents(),
            (std::vector<std::string>{
                "problem: Unable to read door information (drop) file. Looked in: /nonexistent/bbs/node1",
                "exit errorlevel 0"}));
}

TEST_F(SysopLogTest, ASerialDeviceThatCannotBeOpenedIsLogged) {
  DoorProcess door(folder.path(), {"-B", "38400", "-P", "0", "-SILENT"}, {"DINORO_COM1=/nonexistent/ttyS9"});
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(folder.LoggedEvents(),
            (std::vector<std::string>{
                "problem: Unable to open serial device /nonexistent/ttyS9 for COM1: No such file or directory.",
                "exit errorlevel 1"}));
}

TEST_F(SysopLogTest, AMissingOrShortMasterFileIsLoggedAfterTheStart) {
  folder.WriteMaster({MakeRestaurant("Pizza Palace", 1)});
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
    ASSERT_EQ(events.size(), 2u) << c.name << testing::PrintToString(events);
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
    Press(*door, "L", "Please Pick One");
    Press(*door, "\r", kMainScreenEnd);
    EXPECT_EQ(Quit(*door), 0) << c.name;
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
  EXPECT_FALSE(folder.Exists("dinoro.log"));
  const std::string logged = test_support::ReadFile(place);
  EXPECT_NE(logged.find(" node 1 start caller "), std::string::npos) << logged;
  EXPECT_NE(logged.find(" node 1 exit errorlevel 0\n"), std::string::npos) << logged;
  EXPECT_EQ(door->Output().find(" node 1 "), std::string::npos) << "nothing of the log on the caller's line";
  for (const char* none : {"DINORO_LOG=-", "DINORO_LOG="}) {
    auto quiet = StartAtMainScreen(folder, {PathSetting(true), none});
    EXPECT_EQ(Quit(*quiet), 0) << none;
    EXPECT_FALSE(folder.Exists("dinoro.log")) << none;
  }
}

}  // namespace
