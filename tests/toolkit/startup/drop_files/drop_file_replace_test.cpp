// Where the written-back drop file goes: through a link to the BBS's file,
// into a hard-linked file, in place where the directory forbids a rename,
// never into a file nobody may write, with owner and group kept, nothing left
// behind by a kill, and stale temporaries cleaned at start. The door's side
// runs as an ordinary user where the case needs one (a forked child that
// gives up root when the tests run as root).
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"
#include "toolkit/drop_files/drop_file_replace.hpp"

namespace drop_file_test {
namespace {

namespace fs = std::filesystem;
using toolkit::StartupOutcome;
using toolkit::WriteBackResult;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

const std::string kOriginal = Fixture("synchronet_DOOR.SYS");
const std::string kAfter = Fixture("synchronet_DOOR.SYS.after");

// The status of a path (of the link itself with follow false).
struct stat StatusOf(const std::string& path, bool follow = true) {
  struct stat status {};
  EXPECT_EQ(follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The names in a directory, sorted.
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the step in a child process, as the user nobody when the tests run as
// root; the child's exit code (128 + the signal when one ended it).
int InChild(const std::function<int()>& step, bool unprivileged) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(99);
    }
    ::_exit(step());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DropFileReplace : public DropFileTest {
 protected:
  // Reads the drop file the drop path names, as the BBS left it.
  void Start(const std::string& drop_path) {
    Parse({"-D", drop_path});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  }

  // The write-back of a session in which 45 minutes were left after 10, in a
  // child process (as nobody when asked); 0 when it wrote, 1 when it failed.
  int WriteBackInChild(bool unprivileged) {
    return InChild([this] { return EndSession(45, 10) == WriteBackResult::kWritten ? 0 : 1; }, unprivileged);
  }
};

TEST_F(DropFileReplace, ALinkToTheBbsFileUpdatesThatFile) {
  fs::create_directories(drop / "bbs/node1");
  test_support::WriteFile(drop / "bbs/node1/DOOR.SYS", kOriginal);
  fs::create_directories(drop / "door");
  fs::create_symlink(drop / "bbs/node1/DOOR.SYS", drop / "door/DOOR.SYS");
  Start(drop / "door");
  ASSERT_EQ(EndSession(45, 10), WriteBackResult::kWritten);
  EXPECT_TRUE(fs::is_symlink(drop / "door/DOOR.SYS"));
  EXPECT_EQ(test_support::ReadFile(drop / "bbs/node1/DOOR.SYS"), kAfter);
  EXPECT_EQ(EntriesOf(drop / "bbs/node1"), std::vector<std::string>{"DOOR.SYS"});
  EXPECT_EQ(EntriesOf(drop / "door"), std::vector<std::string>{"DOOR.SYS"});
}

TEST_F(DropFileReplace, AHardLinkedFileIsUpdatedUnderEveryName) {
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  fs::create_hard_link(drop / "DOOR.SYS", drop / "node1.sys");
  Start(drop.path());
  ASSERT_EQ(EndSession(45, 10), WriteBackResult::kWritten);
  EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), kAfter);
  EXPECT_EQ(test_support::ReadFile(drop / "node1.sys"), kAfter);
  EXPECT_EQ(StatusOf(drop / "DOOR.SYS").st_nlink, 2u);
}

TEST_F(DropFileReplace, AFileNobodyMayWriteStaysAsItIs) {
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  fs::permissions(drop / "DOOR.SYS", fs::perms(0444));
  Start(drop.path());
  for (const bool unprivileged : {false, true}) {
    ::chmod(drop.path().c_str(), 0777);
    EXPECT_EQ(WriteBackInChild(unprivileged), 1) << unprivileged;
    EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), kOriginal) << unprivileged;
    EXPECT_EQ(StatusOf(drop / "DOOR.SYS").st_mode & 07777, 0444u) << unprivileged;
    EXPECT_EQ(EntriesOf(drop.path()), std::vector<std::string>{"DOOR.SYS"}) << unprivileged;
  }
}

TEST_F(DropFileReplace, OwnerGroupAndModeAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  ASSERT_EQ(::chown((drop / "DOOR.SYS").c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod((drop / "DOOR.SYS").c_str(), 0660), 0);
  Start(drop.path());
  ASSERT_EQ(EndSession(45, 10), WriteBackResult::kWritten);
  const struct stat status = StatusOf(drop / "DOOR.SYS");
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNoGroup);
  EXPECT_EQ(status.st_mode & 07777, 0660u);
  EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), kAfter);
}

// Directories in which the door may not put a new file in the drop file's
// place, though it may write the file itself: it is rewritten in place.
TEST_F(DropFileReplace, WhereTheDirectoryForbidsARenameTheFileIsRewrittenInPlace) {
  const struct {
    const char* name;
    mode_t directory_mode;
    bool needs_root;  // the file belongs to another user than the door's
  } cases[] = {
      {"read-only directory", 0555, false},
      {"sticky directory, another user's file", 01777, true},
      {"open directory, another user's file", 0777, true},
  };
  for (const auto& row : cases) {
    if (row.needs_root && ::geteuid() != 0) continue;
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / "DOOR.SYS", kOriginal);
    ASSERT_EQ(::chmod((directory / "DOOR.SYS").c_str(), 0666), 0);
    if (!row.needs_root && ::geteuid() == 0) {
      // The door's own file in its own directory.
      ASSERT_EQ(::chown((directory / "DOOR.SYS").c_str(), kNobody, kNoGroup), 0);
      ASSERT_EQ(::chown(directory.path().c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(directory.path().c_str(), row.directory_mode), 0);
    const struct stat before = StatusOf(directory / "DOOR.SYS");
    Start(directory.path());
    EXPECT_EQ(WriteBackInChild(true), 0) << row.name;
    ::chmod(directory.path().c_str(), 0700);
    EXPECT_EQ(test_support::ReadFile(directory / "DOOR.SYS"), kAfter) << row.name;
    const struct stat after = StatusOf(directory / "DOOR.SYS");
    EXPECT_EQ(after.st_ino, before.st_ino) << row.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << row.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << row.name;
    EXPECT_EQ(after.st_mode & 07777, 0666u) << row.name;
    EXPECT_EQ(EntriesOf(directory.path()), std::vector<std::string>{"DOOR.SYS"}) << row.name;
  }
}

TEST_F(DropFileReplace, AKillWhileWritingLeavesTheOldFileAndNoTemporary) {
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  Start(drop.path());
  const int ended = InChild(
      [this] {
        toolkit::SetBeforePlacingHookForTest([] { ::raise(SIGKILL); });
        EndSession(45, 10);
        return 0;
      },
      false);
  EXPECT_EQ(ended, 128 + SIGKILL);
  EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), kOriginal);
  EXPECT_EQ(EntriesOf(drop.path()), std::vector<std::string>{"DOOR.SYS"});
}

TEST_F(DropFileReplace, StaleTemporariesOfDeadDoorsAreRemovedAtStart) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string dead_temporary = "DOOR.SYS.dinoro-" + std::to_string(dead);
  const std::string live_temporary = "DOOR.SYS.dinoro-" + std::to_string(::getppid());
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  for (const std::string& name : {dead_temporary, live_temporary, std::string("DOOR.SYS.dinoro-12x"),
                                  std::string("DOOR.SYS.XYZ123"), std::string("CHAIN.TXT.dinoro-1")}) {
    test_support::WriteFile(drop / name, "partial");
  }
  test_support::WriteFile(drop / "DOOR.SYS", kOriginal);
  Start(drop.path());
  std::vector<std::string> expected = {"CHAIN.TXT.dinoro-1", "DOOR.SYS", "DOOR.SYS.XYZ123", "DOOR.SYS.dinoro-12x",
                                       live_temporary};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntriesOf(drop.path()), expected);
}

}  // namespace
}  // namespace drop_file_test
