// The exclusive open under the door's shared open: a lock held by another
// open is access denied, the stream never empties the file, and the last
// attempt creates a missing file.
#include "platform/exclusive_open.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using platform::Creation;
using platform::ExclusiveOpen;
using platform::OpenExclusive;
using platform::Result;
using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

TEST(ExclusiveOpenTest, SecondOpenIsDeniedWhileTheFirstHoldsTheLock) {
  TempDirectory door;
  WriteFile(door / "master.dat", "0123456789");
  ExclusiveOpen first = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  ASSERT_EQ(first.result, Result::kOk);
  EXPECT_EQ(first.handle, fileno(first.stream));

  ExclusiveOpen second = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(second.result, Result::kAccessDenied);
  EXPECT_EQ(second.stream, nullptr);
  EXPECT_EQ(second.handle, -1);
  // The creating attempt is denied in the same way.
  EXPECT_EQ(OpenExclusive(door / "master.dat", "wb+", Creation::kCreateWhenMissing).result, Result::kAccessDenied);

  platform::CloseExclusive(first.stream);
  ExclusiveOpen third = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(third.result, Result::kOk);
  platform::CloseExclusive(third.stream);
}

TEST(ExclusiveOpenTest, AnotherProcessHoldingTheFileDeniesAccess) {
  TempDirectory door;
  WriteFile(door / "master.dat", "x");
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t other_node = fork();
  if (other_node == 0) {
    ExclusiveOpen open = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
    char byte = open.result == Result::kOk ? 'y' : 'n';
    (void)!write(held[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly).result, Result::kAccessDenied);

  (void)!write(release[1], "g", 1);
  int status = 0;
  waitpid(other_node, &status, 0);
  ExclusiveOpen after = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(after.result, Result::kOk);
  platform::CloseExclusive(after.stream);
  for (int descriptor : {held[0], held[1], release[0], release[1]}) close(descriptor);
}

TEST(ExclusiveOpenTest, MissingFileIsNotFoundUntilTheCreatingAttempt) {
  TempDirectory door;
  ExclusiveOpen plain = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(plain.result, Result::kNotFound);
  EXPECT_FALSE(test_support::EntryExists(door / "master.dat"));

  mode_t previous = umask(022);
  ExclusiveOpen created = OpenExclusive(door / "master.dat", "wb+", Creation::kCreateWhenMissing);
  umask(previous);
  ASSERT_EQ(created.result, Result::kOk);
  platform::CloseExclusive(created.stream);
  struct stat status;
  ASSERT_EQ(stat((door / "master.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(ExclusiveOpenTest, WriteModeNeitherEmptiesNorCutsTheFile) {
  TempDirectory door;
  WriteFile(door / "temp.dat", "old summary, longer than the new one");
  ExclusiveOpen open = OpenExclusive(door / "temp.dat", "wb+", Creation::kCreateWhenMissing);
  ASSERT_EQ(open.result, Result::kOk);
  char first[4] = {};
  ASSERT_EQ(fread(first, 1, 3, open.stream), 3u);
  EXPECT_STREQ(first, "old");
  fseek(open.stream, 0, SEEK_SET);
  fwrite("NEW", 1, 3, open.stream);
  platform::CloseExclusive(open.stream);
  EXPECT_EQ(ReadFile(door / "temp.dat"), "NEW summary, longer than the new one");
}

TEST(ExclusiveOpenTest, DirectoriesAreNotOpened) {
  TempDirectory door;
  mkdir((door / "master.dat").c_str(), 0777);
  EXPECT_EQ(OpenExclusive(door / "master.dat", "r+b", Creation::kCreateWhenMissing).result, Result::kNotPlainFile);
}

TEST(ExclusiveOpenTest, WithLinksRefusedALinkIsNeitherOpenedNorCreatedThrough) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  ASSERT_EQ(symlink((door / "master.dat").c_str(), (door / "temp.dat").c_str()), 0);
  ASSERT_EQ(symlink((door / "elsewhere.dat").c_str(), (door / "dangling.dat").c_str()), 0);
  for (Creation creation : {Creation::kExistingOnly, Creation::kCreateWhenMissing}) {
    EXPECT_EQ(OpenExclusive(door / "temp.dat", "wb+", creation, platform::Links::kRefuse).result,
              Result::kNotPlainFile);
    EXPECT_EQ(OpenExclusive(door / "dangling.dat", "wb+", creation, platform::Links::kRefuse).result,
              Result::kNotPlainFile);
  }
  EXPECT_EQ(ReadFile(door / "master.dat"), "records");
  EXPECT_EQ(access((door / "elsewhere.dat").c_str(), F_OK), -1);
  // Followed by default: a sysop may keep master.dat elsewhere.
  ExclusiveOpen followed = OpenExclusive(door / "temp.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(followed.result, Result::kOk);
  platform::CloseExclusive(followed.stream);
}

TEST(ExclusiveOpenTest, AFifoIsNotOpened) {
  TempDirectory door;
  ASSERT_EQ(mkfifo((door / "temp.dat").c_str(), 0600), 0);
  EXPECT_EQ(OpenExclusive(door / "temp.dat", "wb+", Creation::kCreateWhenMissing).result, Result::kNotPlainFile);
}

TEST(DirectoryLockTest, HeldUntilReleasedAndNotHandedToAChildProgram) {
  TempDirectory door;
  ASSERT_EQ(mkdir((door / "7").c_str(), 0777), 0);
  const platform::DirectoryLock first = platform::LockDirectory(door / "7");
  ASSERT_EQ(first.result, Result::kOk);
  EXPECT_EQ(platform::LockDirectory(door / "7").result, Result::kAccessDenied);
  // A program run by the door does not inherit the lock: it cannot outlive the door.
  const std::string child = "test -e /proc/self/fd/" + std::to_string(first.handle);
  EXPECT_NE(std::system(child.c_str()), 0);
  platform::ReleaseDirectoryLock(first.handle);
  const platform::DirectoryLock again = platform::LockDirectory(door / "7");
  EXPECT_EQ(again.result, Result::kOk);
  platform::ReleaseDirectoryLock(again.handle);
}

TEST(DirectoryLockTest, OnlyADirectoryItselfIsLocked) {
  TempDirectory door;
  ASSERT_EQ(mkdir((door / "real").c_str(), 0777), 0);
  ASSERT_EQ(symlink((door / "real").c_str(), (door / "link").c_str()), 0);
  WriteFile(door / "file", "x");
  const struct {
    const char* name;
    Result result;
  } cases[] = {{"missing", Result::kNotFound}, {"link", Result::kNotPlainFile}, {"file", Result::kNotPlainFile}};
  for (const auto& c : cases) {
    const platform::DirectoryLock lock = platform::LockDirectory(door / c.name);
    EXPECT_EQ(lock.result, c.result) << c.name;
    EXPECT_EQ(lock.handle, -1) << c.name;
  }
}

}  // namespace

namespace retrying {

// The holder the pauses release, and the pauses asked for.
FILE* holder = nullptr;
std::vector<int> pauses;
size_t release_after = 0;

void RecordPause(int milliseconds) {
  pauses.push_back(milliseconds);
  if (pauses.size() == release_after) {
    platform::CloseExclusive(holder);
    holder = nullptr;
  }
}

// A pause that moves the one clock on instead of sleeping.
void MoveClockOn(int milliseconds) {
  pauses.push_back(milliseconds);
  platform::AdvanceMonotonicClockForTest(milliseconds);
}

}  // namespace retrying

TEST(ExclusiveOpenTest, ARetryingOpenPausesFromTheFirstPauseDoublingToTheLongest) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  struct Row {
    size_t release_after;
    std::vector<int> pauses;
  };
  const Row rows[] = {
      {1, {1}},
      {3, {1, 2, 4}},
      {6, {1, 2, 4, 4, 4, 4}},
  };
  for (const Row& row : rows) {
    ExclusiveOpen held = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
    ASSERT_EQ(held.result, Result::kOk);
    retrying::holder = held.stream;
    retrying::pauses.clear();
    retrying::release_after = row.release_after;
    const platform::RetryPlan plan{20000, 1, 4, &retrying::RecordPause};
    ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
    EXPECT_EQ(waited.result, Result::kOk) << row.release_after;
    EXPECT_EQ(retrying::pauses, row.pauses) << row.release_after;
    platform::CloseExclusive(waited.stream);
  }
}

TEST(ExclusiveOpenTest, TheRetriesWaitOnTheOneClockThatTestsMoveOn) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  ExclusiveOpen held = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  ASSERT_EQ(held.result, Result::kOk);
  retrying::pauses.clear();
  const platform::RetryPlan plan{100, 1, 50, &retrying::MoveClockOn};
  ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
  EXPECT_EQ(waited.result, Result::kAccessDenied);
  int moved = 0;
  for (int pause : retrying::pauses) moved += pause;
  EXPECT_GE(moved, 100) << "the wait ends once the clock has moved past it";
  EXPECT_LT(moved, 150) << "and not long after";
  platform::CloseExclusive(held.stream);
}
