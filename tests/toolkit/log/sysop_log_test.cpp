// The sysop's log: its place, the line's exact bytes, whole lines from many
// processes at once and under a file-size limit, no FIFO or device written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"
#include "tests/support/time_zone.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/log/sysop_log.hpp"

namespace {

using test_support::SysopLogCapture;
using toolkit::FormatSysopLogLine;

// A null setting, shown as "(not set)" in a failure, gives the default "dinoro.log". "-" and ""
// both give the empty place, which stands for no log. Other settings come back unchanged, still
// relative if they were relative.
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
    // The inner block ends this scope before the place is read, so a place worked out only on
    // reading could come out against another directory.
    test_support::CurrentDirectoryScope in_door(door.path());
    toolkit::ChooseSysopLogPlace(nullptr);
  }
  // canonical() resolves symbolic links, so the comparison also holds where the temporary
  // directory is reached through one.
  EXPECT_EQ(toolkit::SysopLogPlace(), std::filesystem::canonical(door.path()).string() + "/dinoro.log");
  // The chosen place is state of the whole process; this also leaves no log chosen for tests that
  // run later.
  toolkit::ChooseSysopLogPlace("-");
  EXPECT_EQ(toolkit::SysopLogPlace(), "");
}

TEST(SysopLogLine, TimestampNodeAndEventEndedByOneLineFeed) {
  EXPECT_EQ(FormatSysopLogLine("2026-12-24T01:40:00+0100", 3, "pick 2 \"Eat Here\""),
            "2026-12-24T01:40:00+0100 node 3 pick 2 \"Eat Here\"\n");
}

TEST(SysopLogLine, ControlBytesAreShownAsQuestionMarks) {
  // The line feed in the caller's name would otherwise end the line and let "T node 9 exit" pass
  // for an entry of its own. Without its Esc byte, "[2J" is plain text.
  EXPECT_EQ(FormatSysopLogLine("T", 1, "start caller \"Ann\nT node 9 exit\x1b[2J\x7f\r\""),
            "T node 1 start caller \"Ann?T node 9 exit?[2J??\"\n");
  // The literal is in pieces because a hex escape takes in every hex digit that follows: "\x9b2J"
  // would be read as \x9b2.
  EXPECT_EQ(FormatSysopLogLine("T", 1,
                               "a\x80\x9b"
                               "2J\x9d"
                               "0;t\x9f\xa0\xe9z"),
            "T node 1 a??2J?0;t?\xa0\xe9z\n")
      << "C1 bytes too, which a terminal may take as codes; the bytes above them stay";
}

TEST(SysopLogLine, ALongEventIsCutToTheLimitWithItsLineEndKept) {
  // The limit counts the whole line: "T node 1 " takes 9 bytes and the line feed 1, so the limit
  // less 10 of the x bytes remain.
  const std::string line = FormatSysopLogLine("T", 1, std::string(1000, 'x'));
  ASSERT_EQ(line.size(), toolkit::kSysopLogLineLimit);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(SysopLogLine, TheTimestampIsLocalTimeWithItsOffset) {
  const test_support::ScopedTimeZone zone("UTC0");
  const struct {
    const char* zone;
    const char* stamp;
  } cases[] = {{"UTC0", "2026-12-24T01:40:05+0000"},
               {"CET-1", "2026-12-24T02:40:05+0100"},
               {"EST5", "2026-12-23T20:40:05-0500"}};
  for (const auto& c : cases) {
    test_support::ScopedTimeZone::Set(c.zone);
    // The time is 01:40:05 UTC. POSIX zone strings count west as positive, so CET-1 is an hour
    // ahead (+0100) and EST5 five hours behind, which falls on the day before.
    EXPECT_EQ(toolkit::IsoLocalTimestamp(1798076405), c.stamp) << c.zone;
  }
}

class SysopLogTest : public ::testing::Test {
 protected:
  // DoorControl is global; a fresh record keeps one test's node number out of the next.
  void SetUp() override { DoorControl = DoorControlRecord{}; }
};

TEST_F(SysopLogTest, DoorLogAppendsOneStampedLineForTheNode) {
  SysopLogCapture log;
  DoorControl.NodeNumber = 7;
  DoorLog("pick %d \"%s\"", 4, "Pizza Palace");
  DoorLog("exit errorlevel %d", 0);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The stamp comes from the running clock, so its shape alone is checked; regex_match must fit
  // the whole line, so nothing may stand before or after.
  const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} node 7 pick 4 "Pizza Palace")");
  EXPECT_TRUE(std::regex_match(lines[0], stamped)) << lines[0];
  // Events() gives the text after the stamp and node.
  EXPECT_EQ(log.Events()[1], "exit errorlevel 0");
}

TEST_F(SysopLogTest, NoLogWritesNothingAndAPlaceThatCannotBeOpenedIsPassedOver) {
  test_support::TempDirectory directory;
  test_support::CurrentDirectoryScope in_directory(directory.path());
  toolkit::ChooseSysopLogPlace("-");
  DoorLog("pick 1 \"A\"");
  // The directory "missing" does not exist, so the open fails. The empty directory at the end
  // shows that neither call made a file and that no parent directory was created.
  toolkit::ChooseSysopLogPlace((directory / "missing/dinoro.log").c_str());
  DoorLog("pick 1 \"A\"");
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// Runs the body in a child process that an alarm ends after five seconds;
// the child's exit code, or 128 and the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // The alarm's default action ends the child, so a call that blocks becomes a failed comparison
    // instead of a test run that hangs.
    alarm(5);
    // _exit skips the cleanup at exit, so the child neither flushes stdio buffers copied from the
    // parent nor goes on into the remaining tests.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by SIGALRM (14) gives 142, which matches none of the values expected below.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SysopLogAppend, WhatIsNoRegularFileIsPassedOverWithoutWaiting) {
  test_support::TempDirectory directory;
  const std::string fifo = directory / "fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] { return toolkit::AppendSysopLogLine(fifo, "T node 1 x\n") ? 1 : 0; }), 0)
      << "a FIFO without a reader: no wait in the open";
  // The reader must come first: a non-blocking open for writing fails on a FIFO that has no
  // reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  // Fills the FIFO until a write is refused, so that a blocking write would now have to wait.
  while (write(writer, "xxxxxxxx", 8) > 0) {
  }
  EXPECT_EQ(InChild([&] { return toolkit::AppendSysopLogLine(fifo, "T node 1 x\n") ? 1 : 0; }), 0)
      << "a FIFO whose reader stopped: no wait in the write";
  close(writer);
  close(reader);
  // The caller's line as the log: a terminal behind /dev/stdout.
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(InChild([&] {
              // Done in the child, so the test's own standard output stays as it was.
              dup2(terminal, STDOUT_FILENO);
              return toolkit::AppendSysopLogLine("/dev/stdout", "T node 1 x\n") ? 1 : 0;
            }),
            0);
  // With the last terminal side closed, the read below returns at once instead of waiting for
  // bytes; on Linux it fails with EIO, hence "at most 0".
  close(terminal);
  char seen[64];
  EXPECT_LE(read(controller, seen, sizeof seen), 0) << "nothing reached the caller's terminal";
  close(controller);
}

TEST(SysopLogAppend, ALineCutShortIsTakenBackSoThatTheNextStartsALineOfItsOwn) {
  test_support::TempDirectory directory;
  const std::string path = directory / "dinoro.log";
  const std::string line = std::string(149, 'x') + "\n";
  // A file-size limit of 1000 bytes takes six lines whole and the seventh
  // in part, as a full disk would.
  EXPECT_EQ(InChild([&] {
              // The signal's default action would end the child at the limit; ignored, it lets the
              // write report the failure.
              signal(SIGXFSZ, SIG_IGN);
              // Only the soft limit is lowered; the hard one stays unlimited so that the child can
              // raise the soft one again.
              const rlimit limit{1000, RLIM_INFINITY};
              setrlimit(RLIMIT_FSIZE, &limit);
              int whole = 0;
              // Six lines fill 900 bytes, and the seventh has room for 100 of its 150. The eighth
              // try meets the same limit, so six calls succeed; "next" makes seven.
              for (int n = 0; n < 8; ++n) whole += toolkit::AppendSysopLogLine(path, line) ? 1 : 0;
              const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
              setrlimit(RLIMIT_FSIZE, &none);
              whole += toolkit::AppendSysopLogLine(path, "next\n") ? 1 : 0;
              return whole;
            }),
            7);
  std::string expected;
  for (int n = 0; n < 6; ++n) expected += line;
  // The file holds 900 + 5 bytes; a remnant of a cut line would stand before "next".
  EXPECT_EQ(test_support::ReadFile(path), expected + "next\n");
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
      // After the fork each child has its own copy of DoorControl, so the node numbers do not
      // disturb each other.
      DoorControl.NodeNumber = static_cast<uint16_t>(writer + 1);
      // Lines of every length up to the limit, each filled with its node's digit.
      const char digit = static_cast<char>('1' + writer);
      for (int k = 0; k < kLinesEach; ++k) DoorLog("pick %s", std::string(k % 380, digit).c_str());
      // Leaves without running destructors, so the child does not tear down the capture it shares
      // with the parent.
      _exit(0);
    }
    writers.push_back(child);
  }
  // The log is read after the last writer has ended; earlier, the count of 2400 lines could fall
  // short.
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kLinesEach));
  const std::regex whole(R"(\S+ node ([1-6]) pick ([1-6]*))");
  // Indexed by the node's digit itself, so entry 0 stays unused.
  std::vector<int> per_node(kWriters + 1, 0);
  for (const std::string& logged : lines) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(logged, parts, whole)) << logged;
    const char digit = parts[1].str()[0];
    // Filler from two nodes in one line betrays mixed writes; an empty filler passes, as nothing
    // is found in it.
    ASSERT_EQ(parts[2].str().find_first_not_of(digit), std::string::npos) << logged;
    ++per_node[digit - '0'];
  }
  for (int node = 1; node <= kWriters; ++node) EXPECT_EQ(per_node[node], kLinesEach) << node;
}

}  // namespace
