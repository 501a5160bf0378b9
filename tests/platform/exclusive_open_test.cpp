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
#include <thread>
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

// Both opens are made by one process, so the lock has to belong to the open file and not to the
// process. POSIX record locks would let the second open through, since a process never conflicts
// with its own.
TEST(ExclusiveOpenTest, SecondOpenIsDeniedWhileTheFirstHoldsTheLock) {
  TempDirectory door;
  WriteFile(door / "master.dat", "0123456789");
  ExclusiveOpen first = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  ASSERT_EQ(first.result, Result::kOk);
  // The handle is the descriptor under the stream, not a second one, so closing the stream ends
  // both.
  EXPECT_EQ(first.handle, fileno(first.stream));

  ExclusiveOpen second = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  // A denied open hands back a null stream and -1, so the caller has nothing to close.
  EXPECT_EQ(second.result, Result::kAccessDenied);
  EXPECT_EQ(second.stream, nullptr);
  EXPECT_EQ(second.handle, -1);
  // The creating attempt is denied in the same way.
  EXPECT_EQ(OpenExclusive(door / "master.dat", "wb+", Creation::kCreateWhenMissing).result, Result::kAccessDenied);

  // Closing the stream is what gives up the lock; the third open with the same arguments shows
  // that nothing of it stays behind.
  platform::CloseExclusive(first.stream);
  ExclusiveOpen third = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(third.result, Result::kOk);
  platform::CloseExclusive(third.stream);
}

TEST(ExclusiveOpenTest, AnotherProcessHoldingTheFileDeniesAccess) {
  TempDirectory door;
  WriteFile(door / "master.dat", "x");
  // Two pipes keep the processes in step: on "held" the child reports that it has tried the open,
  // on "release" the parent tells it to go.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t other_node = fork();
  if (other_node == 0) {
    ExclusiveOpen open = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
    char byte = open.result == Result::kOk ? 'y' : 'n';
    (void)!write(held[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    // The lock is held until this exit closes the child's descriptors. _exit also skips the
    // destructors, so the child's copy of the temporary directory object does nothing to the files
    // that the parent still uses.
    _exit(0);
  }
  char byte = 0;
  // This read blocks until the child has reported. Without it the parent's open could come before
  // the child's and succeed.
  ASSERT_EQ(read(held[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly).result, Result::kAccessDenied);

  (void)!write(release[1], "g", 1);
  int status = 0;
  // The child must be gone before the next open, as its lock ends only with its descriptors.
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
  // A failed open in the existing-only mode must not leave an empty file behind either.
  EXPECT_FALSE(test_support::EntryExists(door / "master.dat"));

  // With the mask fixed at 022 the expected mode is known: 0666 without 022 is 0644. The former
  // mask is put back at once, as it applies to the whole process.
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

// With plain fopen the mode "wb+" would empty the file. Here it must only give a stream for
// reading and writing, even where creation is allowed.
TEST(ExclusiveOpenTest, WriteModeNeitherEmptiesNorCutsTheFile) {
  TempDirectory door;
  WriteFile(door / "temp.dat", "old summary, longer than the new one");
  ExclusiveOpen open = OpenExclusive(door / "temp.dat", "wb+", Creation::kCreateWhenMissing);
  ASSERT_EQ(open.result, Result::kOk);
  char first[4] = {};
  ASSERT_EQ(fread(first, 1, 3, open.stream), 3u);
  EXPECT_STREQ(first, "old");
  // C requires a seek between reading and writing on an update stream; this one also goes back to
  // the start, so "NEW" lands on "old".
  fseek(open.stream, 0, SEEK_SET);
  fwrite("NEW", 1, 3, open.stream);
  platform::CloseExclusive(open.stream);
  // Three bytes are replaced and the rest stands, so a caller that writes a shorter text has to
  // cut the file itself.
  EXPECT_EQ(ReadFile(door / "temp.dat"), "NEW summary, longer than the new one");
}

TEST(ExclusiveOpenTest, DirectoriesAreNotOpened) {
  TempDirectory door;
  // The creating attempt is used, so the result shows that an existing directory is told apart
  // from a missing file.
  mkdir((door / "master.dat").c_str(), 0777);
  EXPECT_EQ(OpenExclusive(door / "master.dat", "r+b", Creation::kCreateWhenMissing).result, Result::kNotPlainFile);
}

TEST(ExclusiveOpenTest, WithLinksRefusedALinkIsNeitherOpenedNorCreatedThrough) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  ASSERT_EQ(symlink((door / "master.dat").c_str(), (door / "temp.dat").c_str()), 0);
  // The second link points at a name that does not exist. An open that followed it with creation
  // allowed would make elsewhere.dat.
  ASSERT_EQ(symlink((door / "elsewhere.dat").c_str(), (door / "dangling.dat").c_str()), 0);
  for (Creation creation : {Creation::kExistingOnly, Creation::kCreateWhenMissing}) {
    EXPECT_EQ(OpenExclusive(door / "temp.dat", "wb+", creation, platform::Links::kRefuse).result,
              Result::kNotPlainFile);
    EXPECT_EQ(OpenExclusive(door / "dangling.dat", "wb+", creation, platform::Links::kRefuse).result,
              Result::kNotPlainFile);
  }
  EXPECT_EQ(ReadFile(door / "master.dat"), "records");
  // access gives -1 because nothing was created at the far end of the dangling link.
  EXPECT_EQ(access((door / "elsewhere.dat").c_str(), F_OK), -1);
  // Followed by default: a sysop may keep master.dat elsewhere.
  ExclusiveOpen followed = OpenExclusive(door / "temp.dat", "r+b", Creation::kExistingOnly);
  EXPECT_EQ(followed.result, Result::kOk);
  platform::CloseExclusive(followed.stream);
}

TEST(ExclusiveOpenTest, AFifoIsNotOpened) {
  TempDirectory door;
  // Opening a FIFO can wait for a process at its other end; here the call has to come back with a
  // refusal although no such process exists.
  ASSERT_EQ(mkfifo((door / "temp.dat").c_str(), 0600), 0);
  EXPECT_EQ(OpenExclusive(door / "temp.dat", "wb+", Creation::kCreateWhenMissing).result, Result::kNotPlainFile);
}

TEST(DirectoryLockTest, HeldUntilReleasedAndNotHandedToAChildProgram) {
  TempDirectory door;
  ASSERT_EQ(mkdir((door / "7").c_str(), 0777), 0);
  const platform::DirectoryLock first = platform::LockDirectory(door / "7");
  ASSERT_EQ(first.result, Result::kOk);
  // The second attempt comes from the same process and is still denied, as with the file lock.
  EXPECT_EQ(platform::LockDirectory(door / "7").result, Result::kAccessDenied);
  // A program run by the door does not inherit the lock: it cannot outlive the door.
  const std::string child = "test -e /proc/self/fd/" + std::to_string(first.handle);
  // The shell looks for the lock's descriptor number among its own descriptors. An inherited one
  // would make "test -e" succeed with 0, so any other status is the wanted answer.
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
  // Each row is a name that cannot be locked. The link leads to a real directory and is refused
  // all the same, whereas OpenExclusive follows links by default.
  const struct {
    const char* name;
    Result result;
  } cases[] = {{"missing", Result::kNotFound}, {"link", Result::kNotPlainFile}, {"file", Result::kNotPlainFile}};
  for (const auto& c : cases) {
    const platform::DirectoryLock lock = platform::LockDirectory(door / c.name);
    EXPECT_EQ(lock.result, c.result) << c.name;
    // A failed lock carries -1, so there is no descriptor to release.
    EXPECT_EQ(lock.handle, -1) << c.name;
  }
}

}  // namespace

namespace waiting {

// What the serving function does on its call number release_on: lets go of
// the holder, after putting a new file in place of the held one when asked.
FILE* holder = nullptr;
int serves = 0;
int release_on = 0;
std::string replacement;  // "": the file stays
std::string path;

void Serve() {
  if (++serves != release_on) return;
  if (!replacement.empty()) {
    WriteFile(path + ".new", replacement);
    rename((path + ".new").c_str(), path.c_str());
  }
  platform::CloseExclusive(holder);
  holder = nullptr;
}

void Hold(const std::string& file, int release_on_serve, const std::string& replacement_bytes) {
  ExclusiveOpen held = OpenExclusive(file, "r+b", Creation::kExistingOnly);
  ASSERT_EQ(held.result, Result::kOk);
  holder = held.stream;
  serves = 0;
  release_on = release_on_serve;
  replacement = replacement_bytes;
  path = file;
}

// A serving that moves the one clock on by a quarter of a second.
void MoveClockOn() {
  ++serves;
  platform::AdvanceMonotonicClockForTest(250);
}

}  // namespace waiting

TEST(ExclusiveOpenTest, AWaitingOpenServesItsWorkUntilTheHolderLetsGoAndTakesTheFileThen) {
  TempDirectory door;
  struct Row {
    int release_on;
    std::string replacement;  // the file put in place of the held one before the release
  } const rows[] = {{1, ""}, {3, ""}, {2, "new records"}};
  for (const Row& row : rows) {
    WriteFile(door / "master.dat", "records");
    waiting::Hold(door / "master.dat", row.release_on, row.replacement);
    const platform::RetryPlan plan{20000, 1, &waiting::Serve};
    ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
    ASSERT_EQ(waited.result, Result::kOk) << row.release_on;
    EXPECT_GE(waiting::serves, row.release_on);
    // The file the path names now, never one replaced while it was waited for.
    char bytes[32] = {};
    EXPECT_STREQ(fgets(bytes, sizeof bytes, waited.stream), row.replacement.empty() ? "records" : "new records");
    // Held: another open is denied until the stream is closed.
    EXPECT_EQ(OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly).result, Result::kAccessDenied);
    platform::CloseExclusive(waited.stream);
  }
}

TEST(ExclusiveOpenTest, AWaitingOpenWakesWhenTheHolderLetsGoNotWhenItsStretchEnds) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  waiting::Hold(door / "master.dat", 0, "");
  // The holder lets go from another thread; the wait's stretch between two
  // servings is 20 seconds, so a wait that did not wake at the release
  // would serve once first.
  std::thread release([] {
    usleep(50000);
    platform::CloseExclusive(waiting::holder);
  });
  const platform::RetryPlan plan{30000, 20000, &waiting::Serve};
  ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
  release.join();
  EXPECT_EQ(waited.result, Result::kOk);
  EXPECT_EQ(waiting::serves, 0);
  platform::CloseExclusive(waited.stream);
}

TEST(ExclusiveOpenTest, AWaitPastItsBoundIsDeniedAndLeavesNoLockBehind) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  waiting::Hold(door / "master.dat", 0, "");
  const platform::RetryPlan plan{50, 5, &waiting::Serve};
  const ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
  EXPECT_EQ(waited.result, Result::kAccessDenied);
  EXPECT_EQ(waited.stream, nullptr);
  EXPECT_GE(waiting::serves, 1);
  // The given-up wait may still take the lock when the holder lets go; it
  // lets go of it at once, so the file is soon free for everyone.
  platform::CloseExclusive(waiting::holder);
  Result again = Result::kAccessDenied;
  for (int attempt = 0; attempt < 2000 && again == Result::kAccessDenied; ++attempt) {
    ExclusiveOpen open = OpenExclusive(door / "master.dat", "r+b", Creation::kExistingOnly);
    again = open.result;
    platform::CloseExclusive(open.stream);
    if (again == Result::kAccessDenied) usleep(1000);
  }
  EXPECT_EQ(again, Result::kOk);
}

TEST(ExclusiveOpenTest, TheWaitIsMeasuredOnTheOneClockThatTestsMoveOn) {
  TempDirectory door;
  WriteFile(door / "master.dat", "records");
  waiting::Hold(door / "master.dat", 0, "");
  // A wait bounded at a second, served every millisecond, each serving
  // moving the clock on by 250 ms: over after four servings, whatever the
  // time on the wall.
  const platform::RetryPlan plan{1000, 1, &waiting::MoveClockOn};
  const ExclusiveOpen waited = platform::OpenExclusiveRetrying(door / "master.dat", "r+b", plan);
  EXPECT_EQ(waited.result, Result::kAccessDenied);
  EXPECT_EQ(waiting::serves, 4);
  platform::CloseExclusive(waiting::holder);
}
