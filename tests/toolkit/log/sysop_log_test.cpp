// The sysop's log: its place, the line's exact bytes, whole lines from many
// processes at once, and the toolkit's own events (child programs, the
// drop file's write-back, the exit).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/log/sysop_log.hpp"

namespace {

using testing_support::SysopLogCapture;
using toolkit::FormatSysopLogLine;

// An unset variable (null) gives the default name, while "-" and the empty string both give an
// empty place, which means no log. Relative names come back unchanged here, because the step that
// ties them to a directory belongs to ChooseSysopLogPlace.
TEST(SysopLogPlace, TheSettingNamesThePlaceADashOrEmptyValueNone) {
  const struct {
    const char* setting;
    const char* place;
  } cases[] = {{nullptr, "dinoro.log"},
               {"-", ""},
               {"", ""},
               {"/var/log/dinoro.log", "/var/log/dinoro.log"},
               {"logs/door.log", "logs/door.log"}};
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::SysopLogPlaceFor(c.setting), c.place) << (c.setting ? c.setting : "(not set)");
  }
}

TEST(SysopLogPlace, ARelativePlaceIsTakenFromTheDirectoryCurrentWhenChosen) {
  test_support::TempDirectory door;
  test_support::TempDirectory elsewhere;
  {
    // The scope closes before the check, so a place still held as a relative name would fail the
    // comparison instead of passing by luck.
    test_support::CurrentDirectoryScope in_door(door.path());
    toolkit::ChooseSysopLogPlace(nullptr);
  }
  // canonical() resolves links in the temporary path, since the current directory is reported with
  // its links already resolved.
  EXPECT_EQ(toolkit::SysopLogPlace(), std::filesystem::canonical(door.path()).string() + "/dinoro.log");
  toolkit::ChooseSysopLogPlace("-");
  EXPECT_EQ(toolkit::SysopLogPlace(), "");
}

TEST(SysopLogLine, TimestampNodeAndEventEndedByOneLineFeed) {
  EXPECT_EQ(FormatSysopLogLine("2026-12-24T01:40:00+0100", 3, "pick 2 \"Eat Here\""),
            "2026-12-24T01:40:00+0100 node 3 pick 2 \"Eat Here\"\n");
}

TEST(SysopLogLine, ControlBytesAreShownAsQuestionMarks) {
  // Each control byte becomes one question mark, so the line feed, the escape, 0x7F and the
  // carriage return give four in all. A line feed let through would split the event and leave a
  // second line that reads as an entry of node 9.
  EXPECT_EQ(FormatSysopLogLine("T", 1, "start caller \"Ann\nT node 9 exit\x1b[2J\x7f\r\""),
            "T node 1 start caller \"Ann?T node 9 exit?[2J??\"\n");
}

TEST(SysopLogLine, ALongEventIsCutToTheLimitWithItsLineEndKept) {
  const std::string line = FormatSysopLogLine("T", 1, std::string(1000, 'x'));
  // The limit counts the whole line: the stamp, the node, what is left of the event and the
  // closing line feed.
  ASSERT_EQ(line.size(), toolkit::kSysopLogLineLimit);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(SysopLogLine, TheTimestampIsLocalTimeWithItsOffset) {
  const char* saved = std::getenv("TZ");
  // The value is copied because setenv below may invalidate the pointer getenv returned. After
  // that, saved serves only to tell "was set" from "was not set".
  const std::string previous = saved != nullptr ? saved : "";
  const struct {
    const char* zone;
    const char* stamp;
  } cases[] = {{"UTC0", "2026-12-24T01:40:05+0000"},
               {"CET-1", "2026-12-24T02:40:05+0100"},
               {"EST5", "2026-12-23T20:40:05-0500"}};
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    // tzset makes the C library take up the changed TZ before the conversion.
    tzset();
    EXPECT_EQ(toolkit::IsoLocalTimestamp(1798076405), c.stamp) << c.zone;
  }
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Needed once more after TZ is put back, or later tests in this process could go on in the last
  // zone of the table.
  tzset();
}

class SysopLogTest : public testing_support::ToolkitSession {
 protected:
  void SetUp() override { StartSession(testing_support::Mode::kLocal); }
};

TEST_F(SysopLogTest, DoorLogAppendsOneStampedLineForTheNode) {
  SysopLogCapture log;
  DoorControl.NodeNumber = 7;
  DoorLog("pick %d \"%s\"", 4, "Pizza Palace");
  DoorLog("exit errorlevel %d", 0);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} node 7 pick 4 "Pizza Palace")");
  // The stamp is the current time, so a pattern checks its shape; Events() gives the text after
  // stamp and node.
  EXPECT_TRUE(std::regex_match(lines[0], stamped)) << lines[0];
  EXPECT_EQ(log.Events()[1], "exit errorlevel 0");
}

TEST_F(SysopLogTest, NoLogWritesNothingAndAPlaceThatCannotBeOpenedIsPassedOver) {
  test_support::TempDirectory directory;
  // With the current directory inside the temporary one, a file wrongly created under the name "-"
  // or the default name would show up in the emptiness check.
  test_support::CurrentDirectoryScope in_directory(directory.path());
  toolkit::ChooseSysopLogPlace("-");
  DoorLog("pick 1 \"A\"");
  // The parent directory does not exist, so the open fails. DoorLog must return normally and must
  // not create the directory either.
  toolkit::ChooseSysopLogPlace((directory / "missing/dinoro.log").c_str());
  DoorLog("pick 1 \"A\"");
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(SysopLogTest, ManyProcessesAppendingAtOnceLeaveOnlyWholeLines) {
  SysopLogCapture log;
  constexpr int kWriters = 6;
  constexpr int kLinesEach = 400;
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DoorControl.NodeNumber = static_cast<uint16_t>(writer + 1);
      // Lines of every length up to the limit, each filled with its node's digit.
      const char digit = static_cast<char>('1' + writer);
      // The fill runs from 0 to 379 characters and starts over at k = 380. At length 0 the event
      // ends after "pick ", which the star in the pattern below allows.
      for (int k = 0; k < kLinesEach; ++k) DoorLog("pick %s", std::string(k % 380, digit).c_str());
      // _exit skips the exit handlers and stdio buffers inherited from the parent, so a child
      // neither runs the test framework's cleanup nor prints pending output twice.
      _exit(0);
    }
    writers.push_back(child);
  }
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kLinesEach));
  const std::regex whole(R"(\S+ node ([1-6]) pick ([1-6]*))");
  std::vector<int> per_node(kWriters + 1, 0);
  for (const std::string& logged : lines) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(logged, parts, whole)) << logged;
    const char digit = parts[1].str()[0];
    // Node n fills its lines with digit n only, so any other digit means that two processes'
    // writes were mixed within one line.
    ASSERT_EQ(parts[2].str().find_first_not_of(digit), std::string::npos) << logged;
    ++per_node[digit - '0'];
  }
  for (int node = 1; node <= kWriters; ++node) EXPECT_EQ(per_node[node], kLinesEach) << node;
}

TEST_F(SysopLogTest, AChildProgramNotStartedOrFailingIsLoggedWithItsCommandLine) {
  SysopLogCapture log;
  EXPECT_EQ(DoorSpawn("no-such-program-here packet.dnr"), -1);
  EXPECT_EQ(DoorSpawn("false"), 1);
  EXPECT_EQ(DoorSpawn("true"), 0);
  // Three programs were run but two events are expected: exit code 0 leaves no entry. A program
  // that never started returns -1 and has its own wording, apart from one that ran and failed.
  EXPECT_EQ(log.Events(),
            (std::vector<std::string>{"problem: child program not started: no-such-program-here packet.dnr",
                                      "problem: child program failed with exit code 1: false"}));
}

TEST_F(SysopLogTest, TheExitIsLoggedWithItsErrorlevel) {
  SysopLogCapture log;
  toolkit::ResetDropFile();  // nothing to write back
  EXPECT_EQ(testing_support::RunUntilExit([] { DoorExit(3, false); }), 3);
  EXPECT_EQ(log.Events(), std::vector<std::string>{"exit errorlevel 3"});
}

}  // namespace
