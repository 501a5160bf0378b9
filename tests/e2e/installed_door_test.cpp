// The door as a sysop installs it: `cmake --install` to a prefix of its
// own, a new guide laid out, checked and built with the installed guide
// tool (a sysop's first day: init, check, build), and the
// installed door started by a host in the node directory with the system's
// PATH only (/usr/bin:/bin, without the stand-ins): it enters its door
// directory, reads the drop file named relative to the node directory, and
// runs its installed stand-ins for a pick and a ZModem download that a real
// rz receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/receiver.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kReturningToBbs;
using e2e::kTransferDone;

constexpr char kSystemPath[] = "PATH=/usr/bin:/bin";

// Runs a shell command line of the test's own making (paths it chose).
int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string DropFileFixture() {
  return test_support::ReadFile(std::string(DINORO_SOURCE_DIR) + "/tests/fixtures/dropfiles/synchronet_DOOR.SYS");
}

class InstalledDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Shell(std::string("'") + CMAKE_PROGRAM + "' --install '" DINORO_BUILD_DIR "' --prefix '" + prefix.path() +
                    "' >/dev/null"),
              0);
    const std::string tool = std::string("env -i ") + kSystemPath + " '" + prefix / "bin/dinoro-guide" + "' ";
    const std::string guide = guide_directory / "new/guide.json";
    ASSERT_EQ(Shell(tool + "init '" + guide_directory / "new" + "' >/dev/null"), 0);
    ASSERT_EQ(Shell(tool + "check '" + guide + "' >/dev/null"), 0);
    ASSERT_EQ(Shell(tool + "build '" + guide + "' '" + door_directory.path() + "' >/dev/null"), 0);
    test_support::WriteFile(node / "DOOR.SYS", DropFileFixture());
  }

  test_support::TempDirectory prefix;
  test_support::TempDirectory guide_directory;
  test_support::TempDirectory door_directory;
  test_support::TempDirectory node;
  test_support::TempDirectory received;
};

TEST_F(InstalledDoorTest, StartedInTheNodeDirectoryItPicksAndSendsAPacketWithItsInstalledStandIns) {
  for (const char* installed :
       {"bin/dinoro", "bin/dinoro-guide", "bin/dnrview", "share/dinoro/dnrview.html", "libexec/dinoro/pkunzip",
        "libexec/dinoro/pkzip", "libexec/dinoro/DSZ", "libexec/dinoro/dinoro-picture", "share/man/man1/dinoro.1.gz",
        "share/man/man1/dinoro-guide.1.gz", "share/dinoro/sample/guide.json", "share/doc/dinoro/examples/guide.json",
        "share/doc/dinoro/examples/dnrview/README.TXT", "share/doc/dinoro/copyright", "share/doc/dinoro/changelog.gz",
        "share/doc/dinoro/README.md", "share/doc/dinoro/logrotate.example",
        "share/bash-completion/completions/dinoro-guide"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / installed)) << installed;
  }
  // The laid-out guide is the sample's, without its viewer folder: the
  // installed viewer, stripped, and the callers' README are packed.
  EXPECT_EQ(test_support::ReadFile(guide_directory / "new/guide.json"),
            test_support::ReadFile(std::string(DINORO_SOURCE_DIR) + "/sample/guide.json"));
  EXPECT_FALSE(fs::exists(guide_directory / "new/dnrview"));
  const std::string viewer = door_directory / "dnrview.zip";
  EXPECT_EQ(Shell("unzip -Z1 '" + viewer + "' | tr '\\n' ' ' | grep -qx 'README.TXT dnrview dnrview.html '"), 0);
  EXPECT_EQ(Shell("unzip -p '" + viewer + "' dnrview | cmp -s - '" + prefix / "bin/dnrview" + "'"), 0);
  EXPECT_EQ(Shell("unzip -p '" + viewer + "' README.TXT | cmp -s - '" DINORO_SOURCE_DIR "/sample/dnrview/README.TXT'"),
            0);
  DoorProcess door(DoorProcess::Program{prefix / "bin/dinoro"}, node.path(),
                   {"-D", "DOOR.SYS", "-DOORDIR", door_directory.path()}, {kSystemPath});
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  EXPECT_NE(door.Output().find("Number of Restaurants in BBS Data File: "), std::string::npos);
  EXPECT_EQ(door.Output().find("Number of Restaurants in BBS Data File: 0"), std::string::npos);
  // The pick unpacks the packet with the installed pkunzip.
  ASSERT_TRUE(door.Press("L", kPickerTitle));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(fs::is_regular_file(door_directory / "temp/3/restad.ans"));
  ASSERT_TRUE(door.Press("1", kEnterPrompt));
  EXPECT_EQ(door.Output().find("FILE NOT FOUND!"), std::string::npos);
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  // The download packs with the installed pkzip and sends through DSZ.
  ASSERT_TRUE(door.Press("D", kProtocolQuestion));
  ASSERT_TRUE(door.Press("z",
                         "**\x18"
                         "B00"));
  e2e::TerminalCaller caller(door);
  const size_t mark = door.Mark();
  EXPECT_EQ(e2e::Receive(caller, e2e::FindSender(door, "sz", false), received.path(), {"rz", "-q"}), 0);
  ASSERT_TRUE(door.WaitForBytes(kTransferDone, mark));
  std::vector<fs::path> arrived;
  for (const fs::directory_entry& entry : fs::directory_iterator(received.path())) arrived.push_back(entry.path());
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0].extension(), ".dnr");
  EXPECT_EQ(Shell("unzip -tqq '" + arrived[0].string() + "'"), 0);
  EXPECT_EQ(Shell("unzip -l '" + arrived[0].string() + "' | grep -qi 'restad.ans'"), 0);
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door.Press("Q", kReturningToBbs));
  EXPECT_EQ(door.WaitForExit(), 0);
  // The drop file named relative to the node directory was read and written back there.
  EXPECT_NE(test_support::ReadFile(node / "DOOR.SYS"), DropFileFixture());
}

TEST_F(InstalledDoorTest, ASysopsOwnProgramOnPathComesBeforeTheInstalledStandIn) {
  // A pkunzip of the sysop's own, which leaves a mark and unpacks nothing;
  // the door directory named in the environment this time.
  test_support::TempDirectory own;
  test_support::WriteFile(own / "pkunzip", "#!/bin/sh\ntouch '" + own / "ran" + "'\nexit 0\n");
  fs::permissions(own / "pkunzip", fs::perms::owner_all);
  DoorProcess door(DoorProcess::Program{prefix / "bin/dinoro"}, node.path(), {"-D", "DOOR.SYS"},
                   {"PATH=" + own.path() + ":/usr/bin:/bin", "DINORO_DIRECTORY=" + door_directory.path()});
  ASSERT_TRUE(door.WaitForBytes(kEnterPrompt));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  ASSERT_TRUE(door.Press("L", kPickerTitle));
  ASSERT_TRUE(door.Press("\r", kMainScreenEnd));
  EXPECT_TRUE(fs::exists(own / "ran"));
  EXPECT_FALSE(fs::exists(door_directory / "temp/3/restad.ans"));
}

}  // namespace
