// Owned resources close on every way out and hand over on a move; an owned
// child is reaped, or killed and reaped, when its owner goes; a function
// child holds only the descriptors it keeps and the signal mask it had.
#include "platform/owned.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/spawn.hpp"

namespace {

using platform::OwnedChild;
using platform::UniqueDescriptor;

// F_GETFD fails on a number that is not open. Descriptor numbers are used again by later opens, so
// the answer is about the old file only when asked before another open.
bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// True when the process is no child of this one any more (it was reaped).
bool Reaped(pid_t child) { return waitpid(child, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(UniqueDescriptor, ClosesWhenItGoesAndHandsOverOnAMoveOrARelease) {
  int pair[2];
  ASSERT_EQ(pipe2(pair, O_CLOEXEC), 0);
  {
    UniqueDescriptor read_end(pair[0]);
    // Both objects go at the end of the block, but only the one moved to still owns the
    // descriptor.
    UniqueDescriptor moved = std::move(read_end);
    EXPECT_EQ(moved.Get(), pair[0]);
  }
  EXPECT_FALSE(IsOpen(pair[0]));
  {
    UniqueDescriptor write_end(pair[1]);
    // Release hands the bare number back and gives up ownership, so the end of the block leaves
    // the descriptor open.
    EXPECT_EQ(write_end.Release(), pair[1]);
  }
  EXPECT_TRUE(IsOpen(pair[1]));
  UniqueDescriptor again(pair[1]);
  // Reset closes at once and returns whether that worked, without waiting for the object to go.
  EXPECT_TRUE(again.Reset());
  EXPECT_FALSE(IsOpen(pair[1]));
}

TEST(UniqueStreamAndDirectory, CloseWhenTheyGo) {
  int descriptor = -1;
  {
    platform::UniqueStream stream(std::fopen("/dev/null", "rb"));
    ASSERT_TRUE(stream.Valid());
    // The number is copied out because the stream that owns it is gone when it is checked.
    descriptor = fileno(stream.Get());
  }
  EXPECT_FALSE(IsOpen(descriptor));
  {
    platform::UniqueDirectory directory(opendir("/"));
    ASSERT_TRUE(directory.Valid());
    descriptor = dirfd(directory.Get());
  }
  EXPECT_FALSE(IsOpen(descriptor));
}

TEST(OwnedChild, AChildThatEndsWithinTheGraceTimeIsReapedAsItIs) {
  // The child may end before or after its owner is built; the grace time of 5000 ms covers both
  // orders.
  pid_t child = fork();
  if (child == 0) _exit(0);
  { OwnedChild owned(child, 5000); }
  EXPECT_TRUE(Reaped(child));
}

TEST(OwnedChild, AChildThatDoesNotEndIsKilledAndReapedWhenItsOwnerGoes) {
  pid_t child = fork();
  if (child == 0) {
    // Without a signal pause does not return, so this child cannot end by itself within the grace
    // time.
    pause();
    _exit(0);
  }
  const auto start = std::chrono::steady_clock::now();
  { OwnedChild owned(child, 100); }
  EXPECT_TRUE(Reaped(child));
  // The grace time is 100 ms; the wide bound of 5 seconds allows for a slow machine and still
  // catches an endless wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "ended after its grace time";
}

TEST(ForkFunction, TheChildHoldsOnlyItsKeptDescriptorsAndTheMaskItHad) {
  int kept[2];
  int other[2];
  ASSERT_EQ(pipe2(kept, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(other, O_CLOEXEC), 0);
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  // SIGUSR2 is blocked before the fork so that the child's mask has something to show. The child
  // expects it still blocked and SIGTERM not, which would expose a mask changed for the fork and
  // left that way.
  sigprocmask(SIG_BLOCK, &blocked, &before);
  OwnedChild child = platform::ForkFunction({kept[1]}, 5000, [&] {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    const bool as_it_was = sigismember(&mask, SIGUSR2) == 1 && sigismember(&mask, SIGTERM) == 0;
    // Only kept[1] was named, so even the read end of the same pipe must be closed in the child.
    const char verdict =
        IsOpen(kept[1]) && !IsOpen(other[0]) && !IsOpen(other[1]) && !IsOpen(kept[0]) && as_it_was ? 'y' : 'n';
    ssize_t ignored = write(kept[1], &verdict, 1);
    (void)ignored;
  });
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ASSERT_TRUE(child.Running());
  // The parent drops its own write end. If the child died without a verdict, the read below would
  // then return 0 instead of blocking.
  close(kept[1]);
  char verdict = 0;
  EXPECT_EQ(read(kept[0], &verdict, 1), 1);
  EXPECT_EQ(verdict, 'y');
  // The number is taken while the child is still owned, so that it can be asked about after End.
  const pid_t number = child.Get();
  child.End();
  EXPECT_TRUE(Reaped(number));
  for (int descriptor : {kept[0], other[0], other[1]}) close(descriptor);
}

}  // namespace
