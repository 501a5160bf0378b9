// The durable replace and overwrite: the new bytes in place, no temporary
// left behind, the old file standing when the replace cannot be done, two
// replaces of one file at once each whole; the little-endian codec's byte
// order.
#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/little_endian.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

using test_support::ReadFile;
using test_support::TempDirectory;
using test_support::WriteFile;

// The names in a directory, sorted.
std::vector<std::string> EntriesOf(const TempDirectory& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DurableFileTest, ReplaceLeavesTheNewBytesAndNoTemporary) {
  TempDirectory door;
  WriteFile(door / "help.ans", "old and longer");
  ASSERT_TRUE(platform::ReplaceFileDurably(door / "help.ans", "new"));
  EXPECT_EQ(ReadFile(door / "help.ans"), "new");
  EXPECT_EQ(EntriesOf(door), std::vector<std::string>{"help.ans"});
}

TEST(DurableFileTest, ReplaceThatCannotRenameKeepsTheOldFileAndRemovesTheTemporary) {
  TempDirectory door;
  std::filesystem::create_directory(door / "taken");
  WriteFile(door / "taken/inside", "x");
  // A non-empty directory cannot be renamed over.
  EXPECT_FALSE(platform::ReplaceFileDurably(door / "taken", "new"));
  EXPECT_EQ(ReadFile(door / "taken/inside"), "x");
  EXPECT_EQ(EntriesOf(door), std::vector<std::string>{"taken"});
}

// A second process replaces the file while the first one, its new file
// complete, waits to put it in place: each writes into a file of its own, so
// both succeed and the file holds the bytes of the one placed last, whole.
TEST(DurableFileTest, TwoReplacesOfOneFileAtOnceNeverShareATemporary) {
  TempDirectory door;
  WriteFile(door / "dnr.ans", "old");
  const pid_t first = ::fork();
  if (first == 0) {
    platform::ReplaceSteps steps;
    steps.before_placing = [] { ::raise(SIGSTOP); };
    ::_exit(platform::ReplaceFileDurably(door / "dnr.ans", "the first replace's bytes", steps) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(platform::ReplaceFileDurably(door / "dnr.ans", "second"));
  EXPECT_EQ(ReadFile(door / "dnr.ans"), "second");
  ::kill(first, SIGCONT);
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(door / "dnr.ans"), "the first replace's bytes");
  EXPECT_EQ(EntriesOf(door), std::vector<std::string>{"dnr.ans"});
}

TEST(DurableFileTest, ReplaceInAMissingDirectoryFails) {
  TempDirectory door;
  // The parent directory itself is missing, so neither a temporary beside the target nor the
  // target can come into being.
  EXPECT_FALSE(platform::ReplaceFileDurably(door / "missing/file", "new"));
}

TEST(DurableFileTest, OverwriteWritesFromTheStartAndCutsTheRest) {
  TempDirectory door;
  WriteFile(door / "master.dat", "0123456789");
  const int descriptor = ::open((door / "master.dat").c_str(), O_RDWR);
  ASSERT_GE(descriptor, 0);
  // The offset starts at 7 on purpose: a write from there would give "0123456abc", and one from
  // the start without a cut "abc3456789".
  ASSERT_EQ(::lseek(descriptor, 7, SEEK_SET), 7);
  EXPECT_TRUE(platform::OverwriteDurably(descriptor, "abc"));
  ::close(descriptor);
  EXPECT_EQ(ReadFile(door / "master.dat"), "abc");
}

TEST(DurableFileTest, DirectoryPartOfAPath) {
  // A bare name gives "." and a file in the root gives "/", so the result is never empty for these
  // inputs.
  EXPECT_EQ(platform::DirectoryPart("DOOR.SYS"), ".");
  EXPECT_EQ(platform::DirectoryPart("/DOOR.SYS"), "/");
  EXPECT_EQ(platform::DirectoryPart("/bbs/node1/DOOR.SYS"), "/bbs/node1");
}

TEST(LittleEndianTest, NumbersGoLowByteFirst) {
  uint8_t bytes[4] = {};
  platform::Put32(bytes, 0x12345678);
  // 0x12345678 is stored as 78 56 34 12, so Get16 on the same bytes sees the first two and gives
  // 0x5678.
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[3], 0x12);
  EXPECT_EQ(platform::Get32(bytes), 0x12345678u);
  EXPECT_EQ(platform::Get16(bytes), 0x5678);
  platform::Put16(bytes, 0x1ABCD);  // only the low 16 bits are stored
  EXPECT_EQ(platform::Get16(bytes), 0xABCD);
  std::string out;
  platform::Append16(out, 0x0102);
  platform::Append32(out, 0x03040506);
  // Appending goes on after what is there: 0x0102 gives 02 01, then 0x03040506 gives 06 05 04 03.
  EXPECT_EQ(out, std::string("\x02\x01\x06\x05\x04\x03", 6));
}

}  // namespace
