// The example door in examples/noticeboard as a door author builds it: the
// toolkit installed alone to a prefix of its own (the "toolkit" install
// component), the example configured out of the source tree with
// find_package and built, and once more compiled through the pkg-config
// file; then the built door run on a pseudo-terminal with a host's drop file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/door_process.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorProcess;

const fs::path kExample = fs::path(DINORO_SOURCE_DIR) / "examples/noticeboard";

// Runs a shell command line of the test's own making (paths it chose).
int Shell(const std::string& command) { return std::system(command.c_str()); }

class ExampleDoorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix = new test_support::TempDirectory;
    build = new test_support::TempDirectory;
    ASSERT_EQ(
        Shell(std::string("'") + CMAKE_PROGRAM + "' --install '" DINORO_BUILD_DIR "' --component toolkit --prefix '" +
              prefix->path() + "' >/dev/null"),
        0);
    ASSERT_EQ(Shell(std::string("'") + CMAKE_PROGRAM + "' -S '" + kExample.string() + "' -B '" + build->path() +
                    "' -DCMAKE_PREFIX_PATH='" + prefix->path() + "' >/dev/null && '" + CMAKE_PROGRAM + "' --build '" +
                    build->path() + "' >/dev/null"),
              0);
  }
  static void TearDownTestSuite() {
    delete build;
    delete prefix;
  }

  static test_support::TempDirectory* prefix;
  static test_support::TempDirectory* build;
  test_support::TempDirectory node;
};

test_support::TempDirectory* ExampleDoorTest::prefix = nullptr;
test_support::TempDirectory* ExampleDoorTest::build = nullptr;

TEST_F(ExampleDoorTest, TheInstallHoldsOnlyTheToolkitWithItsPackageFiles) {
  for (const char* installed :
       {"include/dinoro/toolkit/door_toolkit.hpp",
        DINORO_INSTALL_LIBDIR "/cmake/DinoroToolkit/DinoroToolkitConfig.cmake",
        DINORO_INSTALL_LIBDIR "/pkgconfig/dinoro-toolkit.pc", DINORO_INSTALL_LIBDIR "/libdinoro_platform.a"}) {
    EXPECT_TRUE(fs::is_regular_file(*prefix / installed)) << installed;
  }
  for (const char* part :
       {"control", "screen", "line", "log", "drop_files", "output", "console", "kernel", "windows", "startup"}) {
    EXPECT_TRUE(fs::is_regular_file(*prefix / (std::string(DINORO_INSTALL_LIBDIR "/libdinoro_toolkit_") + part + ".a")))
        << part;
  }
  EXPECT_FALSE(fs::exists(*prefix / "bin"));
}

TEST_F(ExampleDoorTest, ThePkgConfigFileBuildsTheDoorToo) {
  const std::string program = node / "noticeboard";
  EXPECT_EQ(
      Shell("export PKG_CONFIG_PATH='" + (*prefix / DINORO_INSTALL_LIBDIR "/pkgconfig") + "'; c++ -o '" + program +
            "' '" + (kExample / "noticeboard.cpp").string() + "' $(pkg-config --cflags --libs dinoro-toolkit)"),
      0);
  EXPECT_TRUE(fs::is_regular_file(program));
}

TEST_F(ExampleDoorTest, ItsHelpNamesItAndEndsWithItsOwnLine) {
  const std::string help = node / "help.txt";
  ASSERT_EQ(Shell("'" + (*build / "noticeboard") + "' --help >'" + help + "'"), 0);
  const std::string printed = test_support::ReadFile(help);
  EXPECT_EQ(printed.rfind("Usage: noticeboard [option ...]", 0), 0u) << printed;
  const std::string own = "The notices are the screen files in screens/ of the door's directory.\n";
  EXPECT_EQ(printed.substr(printed.size() - std::min(printed.size(), own.size())), own) << printed;
}

TEST_F(ExampleDoorTest, ACallerReadsANoticeRunsTheChildProgramAndLeaves) {
  test_support::WriteFile(node / "DOOR.SYS", test_support::ReadFile(std::string(DINORO_SOURCE_DIR) +
                                                                    "/tests/fixtures/dropfiles/synchronet_DOOR.SYS"));
  // The door runs in a directory of its own with the example's screens, as
  // installed, so that its log is written there and not into the sources.
  fs::copy(kExample / "screens", node / "screens");
  DoorProcess door(DoorProcess::Program{*build / "noticeboard"}, node.path(), {"-D", node / "DOOR.SYS"});
  // The welcome screen file goes out as it is, then the greeting from the drop file.
  ASSERT_TRUE(door.WaitForBytes("Back to the board"));
  EXPECT_NE(door.Output().find(test_support::ReadFile(kExample / "screens/welcome.ans")), std::string::npos);
  EXPECT_NE(door.RowText(20).find("Hello, John Smith-Jones. You have 60 minutes left today."), std::string::npos);
  EXPECT_NE(door.RowText(8).find("\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4 Noticeboard \xc4"), std::string::npos);
  ASSERT_TRUE(door.Press("1", "Press any key."));
  EXPECT_NE(door.RowText(3).find("1. Be kind to other callers."), std::string::npos);
  ASSERT_TRUE(door.Press(" ", "Back to the board"));
  ASSERT_TRUE(door.Press("u", "Press any key."));
  EXPECT_TRUE(door.WaitForText("load average"));
  ASSERT_TRUE(door.Press(" ", "Back to the board"));
  door.Send("q");
  EXPECT_EQ(door.WaitForExit(), 0);
  // The way out wrote the drop file back as the host wrote it, the time used counted.
  EXPECT_EQ(test_support::ReadFile(node / "DOOR.SYS"), e2e::SynchronetDoorSysWrittenBack());
}

}  // namespace
