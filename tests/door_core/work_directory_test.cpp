// The node's work directory: its name, its creation, its lock against a
// second live door on the node, and an emptying that deletes plain files
// only, never anything outside, and always ends in the door's directory.
#include "door_core/work_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/exclusive_open.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "toolkit/control/door_control.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::EntryExists;
using test_support::ReadFile;
using test_support::WriteFile;

// A door directory with its .\temp, entered for the test; node 7 unless set.
class WorkDirectoryTest : public ::testing::Test {
 protected:
  // The path is made canonical because the tests compare it with fs::current_path(), which reports
  // the directory with links resolved; a scratch path that runs through a link would fail those
  // comparisons.
  void SetUp() override {
    door = fs::canonical(scratch.path()).string();
    fs::create_directory(door + "/temp");
    // Stands beside temp as a witness: an emptying that worked in the door's directory instead of
    // the node's would take it.
    WriteFile(door + "/master.dat", "data");
    // Work() has node 7 built into its path, so a test that sets another number must spell out its
    // own paths.
    DoorControl.NodeNumber = 7;
  }

  // The path of an entry of the node's work directory.
  std::string Work(const std::string& name) const { return door + "/temp/7/" + name; }

  test_support::TempDirectory scratch;
  std::string door;
  // Must come after scratch, whose path it is built from; members are destroyed in reverse order,
  // so this scope ends before scratch goes.
  test_support::CurrentDirectoryScope inside{scratch.path()};
};

TEST_F(WorkDirectoryTest, NamedAfterTheNodeAndCreated) {
  // Both ends of the 16-bit range are here, and 65535 comes last because the length check after
  // the loop reads the name it leaves behind.
  for (uint16_t node : std::initializer_list<uint16_t>{0, 7, 42, 123, 65535}) {
    DoorControl.NodeNumber = node;
    door::CreateWorkDirectory();
    EXPECT_EQ(std::string(door::WorkDirectory), ".\\temp\\" + std::to_string(node));
    EXPECT_TRUE(fs::is_directory(door + "/temp/" + std::to_string(node))) << node;
  }
  // The longest name: 7 characters of ".\temp\" and 5 digits make 12.
  EXPECT_EQ(std::string(door::WorkDirectory).size(), 12u);
}

TEST_F(WorkDirectoryTest, SecondStartOnTheSameNodeKeepsWhatIsThere) {
  door::CreateWorkDirectory();
  WriteFile(Work("LEFT.ANS"), "x");
  door::CreateWorkDirectory();
  EXPECT_TRUE(EntryExists(Work("LEFT.ANS")));
  EXPECT_EQ(fs::current_path().string(), door);
}

TEST_F(WorkDirectoryTest, EmptyingDeletesPlainFilesOnlyAndFollowsNoLink) {
  door::CreateWorkDirectory();
  WriteFile(Work("restad.ans"), "ad");
  WriteFile(Work("NODOT"), "n");
  WriteFile(Work("readonly.txt"), "r");
  // On a POSIX system, deleting a file takes write permission on its directory, not on the file,
  // so mode 0444 must not keep this one.
  chmod(Work("readonly.txt").c_str(), 0444);
  WriteFile(Work(".hidden"), "h");
  fs::create_directory(Work("sub"));
  WriteFile(Work("sub/inner.ans"), "i");
  WriteFile(door + "/outside.txt", "keep me");
  fs::create_symlink(door + "/outside.txt", Work("link.txt"));
  // Leads back to the door's own directory, so an emptying that went through it would reach
  // master.dat.
  fs::create_directory_symlink(door, Work("doorlink"));

  door::EmptyWorkDirectory();

  EXPECT_FALSE(EntryExists(Work("restad.ans")));
  EXPECT_FALSE(EntryExists(Work("NODOT")));
  EXPECT_FALSE(EntryExists(Work("readonly.txt")));
  EXPECT_TRUE(EntryExists(Work(".hidden")));
  EXPECT_TRUE(EntryExists(Work("sub/inner.ans")));
  EXPECT_TRUE(EntryExists(Work("doorlink")));
  // The link goes as a link; the file it led to stays as it was.
  EXPECT_FALSE(EntryExists(Work("link.txt")));
  EXPECT_EQ(ReadFile(door + "/outside.txt"), "keep me");
  EXPECT_EQ(ReadFile(door + "/master.dat"), "data");
  EXPECT_EQ(fs::current_path().string(), door);
}

TEST_F(WorkDirectoryTest, EmptyingFromInsideTheWorkDirectoryOrElsewhereEndsInTheDoorDirectory) {
  door::CreateWorkDirectory();
  for (const std::string& start : {Work(""), std::string("/")}) {
    // Written anew in each round, since the round before has deleted both files.
    WriteFile(Work("temp.dat"), "t");
    WriteFile(Work("ROSA.dnr"), "z");
    // From either start the relative name .\temp\7 leads nowhere, so the emptying has to find the
    // door's directory without help from the current one.
    fs::current_path(start);
    door::EmptyWorkDirectory();
    EXPECT_FALSE(EntryExists(Work("temp.dat"))) << start;
    EXPECT_FALSE(EntryExists(Work("ROSA.dnr"))) << start;
    EXPECT_EQ(fs::current_path().string(), door) << start;
    EXPECT_EQ(ReadFile(door + "/master.dat"), "data");
  }
  door::CleanUpOnExit();
  EXPECT_EQ(fs::current_path().string(), door);
}

TEST_F(WorkDirectoryTest, AWorkDirectoryThatIsNoDirectoryOfItsOwnIsReportedAndNeverEmptied) {
  fs::create_directory(door + "/elsewhere");
  // Each row puts something else at temp/7 before the door gets there; the lambdas capture
  // nothing, which lets them convert to a plain function pointer.
  struct Row {
    const char* label;
    void (*make)(const std::string& door);
  };
  const Row rows[] = {
      {"link to a directory",
       [](const std::string& d) { fs::create_directory_symlink(d + "/elsewhere", d + "/temp/7"); }},
      {"relative link", [](const std::string& d) { fs::create_directory_symlink("../elsewhere", d + "/temp/7"); }},
      {"plain file", [](const std::string& d) { WriteFile(d + "/temp/7", "x"); }},
  };
  test_support::SysopLogCapture log;
  for (const Row& row : rows) {
    WriteFile(door + "/elsewhere/notes.txt", "the sysop's notes");
    row.make(door);
    testing::internal::CaptureStderr();
    door::CreateWorkDirectory();
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(door + "/temp/7 is a link or not a directory"), std::string::npos)
        << row.label << ": " << message;
    EXPECT_EQ(log.Events().back(),
              "problem: " + door + "/temp/7 is a link or not a directory; no packet is unpacked into it")
        << row.label;
    EXPECT_FALSE(door::WorkDirectoryUsable()) << row.label;
    // The second start is the very directory the links lead to: an emptying that gave up on temp/7
    // but went on deleting in the current directory would take notes.txt.
    for (const std::string& start : {door, door + "/elsewhere"}) {
      fs::current_path(start);
      door::EmptyWorkDirectory();
      EXPECT_EQ(ReadFile(door + "/elsewhere/notes.txt"), "the sysop's notes") << row.label;
      EXPECT_EQ(fs::current_path().string(), door) << row.label;
    }
    // Removes the link itself, not its target. The path must be free again for the next row's make
    // and, after the last row, for the real directory created below.
    fs::remove(door + "/temp/7");
  }
  // A directory of its own, new or found, is used without a word.
  testing::internal::CaptureStderr();
  door::CreateWorkDirectory();
  // The door already holds this directory from the call before; its own lock must not count as
  // another door's, which would be reported on stderr.
  door::CreateWorkDirectory();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // One line for each of the three rows, so the two calls just made have logged nothing.
  EXPECT_EQ(log.Lines().size(), std::size(rows));
  EXPECT_TRUE(door::WorkDirectoryUsable());
}

TEST_F(WorkDirectoryTest, MissingTempDeletesNothing) {
  // fs::remove takes a directory only when it is empty, as temp still is here.
  fs::remove(door + "/temp");
  door::CreateWorkDirectory();
  EXPECT_FALSE(EntryExists(door + "/temp"));
  // With no work directory to enter, an emptying that carried on where it stood would delete this
  // file and master.dat.
  WriteFile(door + "/dnr.ans", "title");
  door::EmptyWorkDirectory();
  EXPECT_EQ(ReadFile(door + "/dnr.ans"), "title");
  EXPECT_EQ(ReadFile(door + "/master.dat"), "data");
  EXPECT_EQ(fs::current_path().string(), door);
}

TEST_F(WorkDirectoryTest, ANameWithBackslashesNeverReachesOutside) {
  door::CreateWorkDirectory();
  // Needed for the trap to work: with the backslashes read as separators, the name below becomes
  // temp/7/a/../../victim, which is temp/victim, and that resolves only if "a" exists. To the file
  // system it is one plain name inside temp/7.
  fs::create_directory(Work("a"));
  WriteFile(door + "/temp/victim", "keep me");
  WriteFile(Work("a\\..\\..\\victim"), "hostile");
  door::EmptyWorkDirectory();
  EXPECT_EQ(ReadFile(door + "/temp/victim"), "keep me");
  EXPECT_EQ(fs::current_path().string(), door);
}

// Holds the locks of the named work directories (below temp) as another
// live door on the node would; lets go at the end of the scope.
class OtherDoors {
 public:
  // The locks are taken in the test's own process, yet they shut the door out, because a lock
  // belongs to its handle and not to the process. EXPECT is used since a fatal assertion cannot
  // stand in a constructor.
  OtherDoors(const std::string& door, std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
      fs::create_directory(door + "/temp/" + name);
      const platform::DirectoryLock lock = platform::LockDirectory(door + "/temp/" + name);
      EXPECT_EQ(lock.result, platform::Result::kOk) << name;
      handles_.push_back(lock.handle);
    }
  }
  ~OtherDoors() {
    for (int handle : handles_) platform::ReleaseDirectoryLock(handle);
  }

 private:
  std::vector<int> handles_;
};

TEST_F(WorkDirectoryTest, TheDoorHoldsItsWorkDirectoryUnderALock) {
  door::CreateWorkDirectory();
  const platform::DirectoryLock other = platform::LockDirectory(door + "/temp/7");
  EXPECT_EQ(other.result, platform::Result::kAccessDenied) << "a second door cannot take it";
  EXPECT_EQ(other.handle, -1);
}

TEST_F(WorkDirectoryTest, ASecondLiveDoorOnTheNodeTakesAFreeDirectoryOfItsOwnAndSaysSo) {
  struct HeldCase {
    std::initializer_list<std::string> held;
    std::string taken;
  };
  // The order matters: the door takes 7c in the first round and 7b in the second, and the third
  // can lock 7c for another door only if the door let go of it when it moved.
  const HeldCase cases[] = {
      {{"7", "7b"}, "7c"}, {{"7"}, "7b"}, {{"7", "7c"}, "7b"},  // the first free one, whatever is held after it
  };
  test_support::SysopLogCapture log;
  for (const HeldCase& c : cases) {
    // Lives for one round, so its locks are released before the next round locks "7" again.
    OtherDoors others(door, c.held);
    WriteFile(Work("OTHER.ANS"), "the other caller's");
    testing::internal::CaptureStderr();
    door::CreateWorkDirectory();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        ": .\\temp\\7 is in use by another door on node 7; this door uses .\\temp\\" + c.taken + " of its own.\n");
    EXPECT_EQ(log.Events().back(),
              "work directory .\\temp\\7 is in use by another door; this door uses .\\temp\\" + c.taken);
    EXPECT_EQ(std::string(door::WorkDirectory), ".\\temp\\" + c.taken);
    EXPECT_TRUE(door::WorkDirectoryUsable());
    WriteFile(door + "/temp/" + c.taken + "/MINE.ANS", "mine");
    door::EmptyWorkDirectory();
    EXPECT_FALSE(EntryExists(door + "/temp/" + c.taken + "/MINE.ANS"));
    EXPECT_EQ(ReadFile(Work("OTHER.ANS")), "the other caller's") << "the other door's files stay";
  }
}

TEST_F(WorkDirectoryTest, WithEveryDirectoryOfTheNodeHeldTheDoorUsesAndEmptiesNone) {
  std::vector<std::unique_ptr<OtherDoors>> others;
  others.push_back(std::make_unique<OtherDoors>(door, std::initializer_list<std::string>{"7"}));
  // The suffixes start at b, so with the bare "7" that makes 26 directories, 7 and 7b to 7z. Each
  // lock holder stays in the vector until the test ends, as the door must find them all taken.
  for (char letter = 'b'; letter <= 'z'; ++letter) {
    others.push_back(std::make_unique<OtherDoors>(door, std::initializer_list<std::string>{std::string("7") + letter}));
  }
  WriteFile(door + "/temp/7z/OTHER.ANS", "the other caller's");
  test_support::SysopLogCapture log;
  testing::internal::CaptureStderr();
  door::CreateWorkDirectory();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ": every work directory of node 7 (.\\temp\\7 to .\\temp\\7z) is in use by other doors; this door "
            "unpacks no packet.\n");
  EXPECT_EQ(log.Events().back(),
            "problem: every work directory from .\\temp\\7 to .\\temp\\7z is in use by other doors; no packet is "
            "unpacked");
  EXPECT_FALSE(door::WorkDirectoryUsable());
  // With no directory of its own the door has nothing to empty, but the call must still end in the
  // door's directory.
  door::EmptyWorkDirectory();
  EXPECT_EQ(ReadFile(door + "/temp/7z/OTHER.ANS"), "the other caller's");
  EXPECT_EQ(fs::current_path().string(), door);
}

}  // namespace
