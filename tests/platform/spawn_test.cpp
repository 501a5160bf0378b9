// Child programs without a shell: exit codes, "not started" as -1, the
// lower-case fallback, literal arguments, the handles in place and no other
// descriptor or blocked signal passed on; the child's process group ended
// by the watch, at the child's end and at the door's death.
#include "platform/spawn.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/processes.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using platform::ChildHandles;
using platform::Spawn;
using test_support::ProcessGoneWithin;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

// The order is input, output, error. -1 names no descriptor of the caller for that stream.
constexpr ChildHandles kNullHandles = {-1, -1, -1};

// Writes an executable file.
void WriteProgram(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  // The mode is set after the writing and apart from it, so the execute bits do not depend on the
  // umask.
  chmod(path.c_str(), 0755);
}

// PATH set to one directory for the life of the object.
class SearchPathScope {
 public:
  // The old value is copied before setenv replaces it, since the pointer from getenv need not
  // outlive the change. PATH must be set at this point: a string cannot be built from a null
  // pointer.
  explicit SearchPathScope(const std::string& path) : previous_(std::getenv("PATH")) {
    setenv("PATH", path.c_str(), 1);
  }
  ~SearchPathScope() { setenv("PATH", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

// Runs the program with its standard output in a file and returns what it
// wrote; the exit code goes to *exit_code.
std::string OutputOf(const char* const* arguments, int* exit_code) {
  TempDirectory scratch;
  // Close-on-exec applies to this number only. The copy placed in the child's standard output
  // stays open, so the child sees the file once.
  int output = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  *exit_code = Spawn(arguments[0], arguments, nullptr, ChildHandles{-1, output, -1});
  close(output);
  // The text is read into the return value before the scratch directory goes.
  return ReadFile(scratch / "out");
}

TEST(SpawnTest, ReturnsTheExitCode) {
  const char* const exit_3[] = {"sh", "-c", "exit 3", nullptr};
  EXPECT_EQ(Spawn("sh", exit_3, nullptr, kNullHandles), 3);
  const char* const success[] = {"true", nullptr};
  EXPECT_EQ(Spawn("true", success, nullptr, kNullHandles), 0);
  const char* const killed[] = {"sh", "-c", "kill -TERM $$", nullptr};
  // The shell sends SIGTERM to itself. A death by signal is reported as 128 plus its number, here
  // 128 + 15 = 143.
  EXPECT_EQ(Spawn("sh", killed, nullptr, kNullHandles), 128 + SIGTERM);
}

TEST(SpawnTest, NotStartedIsMinusOne) {
  TempDirectory bin;
  WriteFile(bin / "notexec", "#!/bin/sh\nexit 0\n");  // not executable
  // The literal is split because the E after \x7f would be read as another hex digit. The length
  // is 1 + 11 = 12 bytes. The file is executable, so the look-up accepts it and only exec can
  // fail.
  WriteProgram(bin / "badformat", std::string("\x7f"
                                              "ELF garbage",
                                              12));
  SearchPathScope path(bin.path());
  const char* const missing[] = {"no-such-program-here", nullptr};
  EXPECT_EQ(Spawn("no-such-program-here", missing, nullptr, kNullHandles), -1);
  const char* const not_executable[] = {"notexec", nullptr};
  EXPECT_EQ(Spawn("notexec", not_executable, nullptr, kNullHandles), -1);
  // Found and started, but exec refuses it: reported through the pipe.
  const char* const bad_format[] = {"badformat", nullptr};
  EXPECT_EQ(Spawn("badformat", bad_format, nullptr, kNullHandles), -1);
}

TEST(SpawnTest, FindsTheNameAsGivenFirstThenInLowerCase) {
  TempDirectory first, second;
  WriteProgram(first / "pkunzip", "#!/bin/sh\nexit 41\n");
  WriteProgram(second / "PKUNZIP", "#!/bin/sh\nexit 42\n");
  {
    // The lower-case name stands in the earlier directory and the given spelling in the later one.
    // The result 42 shows that the whole PATH is searched for the given spelling before any
    // lower-case try; one search per directory would give 41.
    SearchPathScope path(first.path() + ":" + second.path());
    const char* const arguments[] = {"PKUNZIP", nullptr};
    EXPECT_EQ(Spawn("PKUNZIP", arguments, nullptr, kNullHandles), 42);  // as given, later on PATH
  }
  SearchPathScope path(first.path());
  const char* const arguments[] = {"PKUNZIP", nullptr};
  EXPECT_EQ(Spawn("PKUNZIP", arguments, nullptr, kNullHandles), 41);
  EXPECT_EQ(platform::FindProgram("PKUNZIP"), first / "pkunzip");
  EXPECT_EQ(platform::FindProgram(second / "PKUNZIP"), second / "PKUNZIP");
  // A name with a directory part skips PATH but has the same fallback for its last part.
  EXPECT_EQ(platform::FindProgram(first / "PKUNZIP"), first / "pkunzip");
}

TEST(SpawnTest, OnlyAbsolutePathEntriesAreSearched) {
  // A work directory holding a packet's own programs, current while packing.
  TempDirectory work, bin;
  mkdir((work / "sub").c_str(), 0777);
  // The exit codes tell the programs apart: 66 comes from the work directory, 41 and 42 from the
  // directory that is meant to be found.
  for (const char* name : {"pkzip", "DSZ", "sub/pkzip", "sub/dsz"}) WriteProgram(work / name, "#!/bin/sh\nexit 66\n");
  WriteProgram(bin / "pkzip", "#!/bin/sh\nexit 41\n");
  WriteProgram(bin / "dsz", "#!/bin/sh\nexit 42\n");
  test_support::CurrentDirectoryScope inside(work.path());
  // This spells the work directory through its parent, "../" and its last name, which is valid
  // while it is current. It shows that an entry is judged by being relative, not by a leading dot
  // alone.
  const std::string work_by_parent = "../" + work.path().substr(work.path().rfind('/') + 1);
  for (const std::string& relative :
       {std::string("."), std::string(), std::string("./"), std::string("sub"), std::string("./sub"), work_by_parent}) {
    // The relative entry comes first, so honouring it would find the wrong program. The empty
    // string counts too: an empty PATH entry traditionally means the current directory.
    SearchPathScope path(relative + ":" + bin.path());
    const char* const pkzip[] = {"pkzip", nullptr};
    EXPECT_EQ(Spawn("pkzip", pkzip, nullptr, kNullHandles), 41) << "PATH entry '" << relative << "'";
    EXPECT_EQ(platform::FindProgram("DSZ"), bin / "dsz") << "PATH entry '" << relative << "'";
  }
  SearchPathScope path(".::sub");
  const char* const pkzip[] = {"pkzip", nullptr};
  // With no absolute entry left nothing is found at all, although a pkzip lies in the current
  // directory.
  EXPECT_EQ(Spawn("pkzip", pkzip, nullptr, kNullHandles), -1);
  EXPECT_EQ(platform::FindProgram("pkzip"), "");
}

TEST(SpawnTest, ArgumentsArePassedLiterallyWithoutAShell) {
  TempDirectory place;
  test_support::CurrentDirectoryScope inside(place.path());
  // printf repeats its format for each argument left, so every argument comes out in brackets of
  // its own. Text split at a space or expanded from "*" would show as extra or different lines.
  const char* const arguments[] = {"printf", "[%s]\\n", "; touch x", "$(touch y)", "`touch z`", "*", "a b", nullptr};
  int exit_code = -2;
  EXPECT_EQ(OutputOf(arguments, &exit_code), "[; touch x]\n[$(touch y)]\n[`touch z`]\n[*]\n[a b]\n");
  EXPECT_EQ(exit_code, 0);
  // Had a shell read the arguments, the touch commands would have made these files in the current
  // directory.
  for (const char* name : {"x", "y", "z"}) EXPECT_FALSE(test_support::EntryExists(name)) << name;
}

TEST(SpawnTest, TheChildGetsItsHandlesAndNoOtherDescriptor) {
  TempDirectory scratch;
  int inherited = open((scratch / "plain").c_str(), O_RDWR | O_CREAT, 0600);  // no close-on-exec
  // The number must lie above the three standard ones, which are open in the child in any case.
  ASSERT_GE(inherited, 3);
  // The probe prints "leaked" only when its own shell has the descriptor. It then writes to both
  // outputs and echoes one line of input, so one text shows all the results.
  std::string probe = "ls /proc/self/fd >/dev/null; test -e /proc/$$/fd/" + std::to_string(inherited) +
                      " && echo leaked; echo out; echo err >&2; read line; echo \"in:$line\"";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  (void)!write(input[1], "typed\n", 6);
  // The line waits in the pipe before the child starts, and with the write end closed the input
  // ends after it.
  close(input[1]);
  int both = open((scratch / "both").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const char* const arguments[] = {"sh", "-c", probe.c_str(), nullptr};
  // One descriptor serves as output and error. Both share a file offset, so "err" follows "out"
  // and does not overwrite it.
  EXPECT_EQ(Spawn("sh", arguments, nullptr, ChildHandles{input[0], both, both}), 0);
  close(both);
  close(input[0]);
  close(inherited);
  EXPECT_EQ(ReadFile(scratch / "both"), "out\nerr\nin:typed\n");
}

TEST(SpawnTest, HandlesThatCrossStandardSlotsArePlacedRight) {
  // The child's output is the parent's descriptor 0 slot and its input the
  // parent's 1 slot: placing one must not overwrite the other.
  TempDirectory scratch;
  WriteFile(scratch / "in", "hello\n");
  int saved_in = dup(0), saved_out = dup(1);
  int in = open((scratch / "in").c_str(), O_RDONLY);
  int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After these two calls descriptor 0 is the output file and 1 the input file, the reverse of
  // what the child needs. Copying 1 to 0 first would lose the output file, and the copy from 0 to
  // 1 would then find the input again.
  dup2(out, 0);
  dup2(in, 1);
  close(in);
  close(out);
  const char* const arguments[] = {"cat", nullptr};
  int exit_code = Spawn("cat", arguments, nullptr, ChildHandles{1, 0, -1});
  // The standard descriptors are put back before the first expectation, because a failure is
  // printed to them.
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(ReadFile(scratch / "out"), "hello\n");
}

TEST(SpawnTest, SignalMaskIsRestoredAndTheChildStartsWithNothingBlocked) {
  sigset_t usr1, before, after;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &before);
  sigprocmask(SIG_BLOCK, nullptr, &before);
  // grep reads its own status, so the lines are about the spawned program itself with no shell
  // between.
  const char* const arguments[] = {"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status", nullptr};
  int exit_code = -2;
  // An ignored signal stays ignored across exec unless it is reset. This and the blocked SIGUSR1
  // would each show as a set bit in the child's lines.
  signal(SIGPIPE, SIG_IGN);
  std::string status = OutputOf(arguments, &exit_code);
  signal(SIGPIPE, SIG_DFL);
  // The mask is read before the test unblocks SIGUSR1 itself; afterwards it would no longer show
  // what Spawn left.
  sigprocmask(SIG_BLOCK, nullptr, &after);
  sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(status, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  EXPECT_TRUE(sigismember(&after, SIGUSR1));
  EXPECT_FALSE(sigismember(&after, SIGUSR2));
}

TEST(SpawnTest, EnvironmentIsTheGivenOneOrTheDoorsOwn) {
  // The shell prints "unset" where the variable is missing, so the three cases of own, given and
  // no environment look different.
  setenv("DINORO_SPAWN_PROBE", "door", 1);
  const char* const arguments[] = {"sh", "-c", "printf %s \"${DINORO_SPAWN_PROBE-unset}\"", nullptr};
  int exit_code = -2;
  EXPECT_EQ(OutputOf(arguments, &exit_code), "door");
  char probe[] = "DINORO_SPAWN_PROBE=given";
  char* const environment[] = {probe, nullptr};
  TempDirectory scratch;
  int output = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // The given list takes the place of the door's environment, where the same variable still holds
  // "door". The program is named by its full path, as the list holds no PATH.
  EXPECT_EQ(Spawn("/bin/sh", arguments, environment, ChildHandles{-1, output, -1}), 0);
  close(output);
  EXPECT_EQ(ReadFile(scratch / "out"), "given");
  unsetenv("DINORO_SPAWN_PROBE");
}

TEST(SpawnTest, TheChildsGroupEndsWhenTheWatchSaysSoAndWhenTheChildEnds) {
  // The stop descriptor becomes readable a moment after the first child started.
  int stop[2];
  ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
  std::thread stopper([&] {
    // The delay gives the child time to start and write its number before it is stopped.
    usleep(300 * 1000);
    (void)!write(stop[1], "!", 1);
  });
  const struct {
    const char* name;
    const char* script;  // leaves a background process whose number it writes to "pid"
    // The watch holds the stop descriptor, then the limit in milliseconds. -1 leaves out the
    // descriptor, and the empty braces of the last row leave both at their defaults.
    platform::ChildWatch watch;
    int exit_code;
  } cases[] = {
      {"stop descriptor", "sleep 300 & echo $! > pid; wait", {stop[0], -1}, 128 + SIGTERM},
      {"time limit", "sleep 300 & echo $! > pid; wait", {-1, 300}, 128 + SIGTERM},
      {"a child that ends leaving a process behind", "sleep 300 & echo $! > pid", {}, 0},
  };
  for (const auto& c : cases) {
    TempDirectory scratch;
    const std::string script = "cd '" + scratch.path() + "'; " + c.script;
    const char* arguments[] = {"sh", "-c", script.c_str(), nullptr};
    // The first two children would wait 300 seconds, so 143, which is 128 + SIGTERM, shows that
    // they were ended from outside. The third ends by itself and keeps its 0.
    EXPECT_EQ(Spawn("sh", arguments, nullptr, kNullHandles, c.watch), c.exit_code) << c.name;
    // The thread is joined after the row that needed it; later rows find it no longer joinable.
    if (stopper.joinable() && c.watch.stop_descriptor >= 0) stopper.join();
    pid_t left_behind = std::atoi(ReadFile(scratch / "pid").c_str());
    // A missing or empty file gives 0, and that is no process number to ask about.
    ASSERT_GT(left_behind, 0) << c.name;
    EXPECT_TRUE(ProcessGoneWithin(left_behind, 2000)) << c.name << ": nothing the child started outlives it";
  }
  close(stop[0]);
  close(stop[1]);
}

TEST(SpawnTest, ADoorKilledWhileItsChildRunsTakesTheChildsGroupWithIt) {
  TempDirectory scratch;
  const std::string script = "cd '" + scratch.path() + "'; sleep 300 & echo $! > '" + (scratch / "pid") + "'; wait";
  pid_t door = fork();
  if (door == 0) {
    const char* arguments[] = {"sh", "-c", script.c_str(), nullptr};
    // The forked process plays the door and stays inside Spawn. _exit keeps it from running the
    // rest of the tests should Spawn return.
    _exit(Spawn("sh", arguments, nullptr, kNullHandles));
  }
  pid_t left_behind = 0;
  // The file appears only once the shell has started the background process. Until then the text
  // is empty and gives 0, so it is read again every 20 ms for about 5 seconds.
  for (int waited = 0; waited < 5000 && left_behind <= 0; waited += 20) {
    usleep(20 * 1000);
    left_behind = std::atoi(ReadFile(scratch / "pid").c_str());
  }
  ASSERT_GT(left_behind, 0);
  // SIGKILL cannot be caught, so the door has no chance to clean up. Its child's group has to be
  // ended by something that outlives it.
  kill(door, SIGKILL);
  waitpid(door, nullptr, 0);
  EXPECT_TRUE(ProcessGoneWithin(left_behind, 2000)) << "the grandchild is not left orphaned";
}

}  // namespace
