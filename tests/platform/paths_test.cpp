// DOS-style paths to native ones, the case-insensitive look-up, and the
// directory services.
#include "platform/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_directory.hpp"

namespace {

using test_support::CurrentDirectoryScope;
using test_support::TempDirectory;
using test_support::WriteFile;

// A door directory as sysops and hosts leave it: names in either case.
class PathsTest : public testing::Test {
 protected:
  void SetUp() override {
    mkdir((door / "packet").c_str(), 0777);
    mkdir((door / "TEMP").c_str(), 0777);
    mkdir((door / "TEMP/3").c_str(), 0777);
    WriteFile(door / "MASTER.DAT", "");
    WriteFile(door / "packet/PIZZA.dnr", "");
    WriteFile(door / "DOOR.SYS", "");
    WriteFile(door / "Door.Sys", "");
    WriteFile(door / "dorinfo1.def", "");
    WriteFile(door / "DORINFO1.DEF", "");
  }
  TempDirectory door;
};

TEST_F(PathsTest, NativePathTable) {
  CurrentDirectoryScope inside(door.path());
  struct Row {
    const char* dos;
    const char* native;
  };
  const Row rows[] = {
      {".\\temp\\3", "./TEMP/3"},                      // directory found in another case
      {".\\temp\\3\\temp.dat", "./TEMP/3/temp.dat"},   // missing last name kept as spelled
      {"..\\..", "../.."},                             // dots are never looked up
      {".\\packet\\PIZZA.dnr", "./packet/PIZZA.dnr"},  // as spelled
      {".\\PACKET\\pizza.DNR", "./packet/PIZZA.dnr"},  // both levels in another case
      {"master.dat", "MASTER.DAT"},
      {"door.sys", "DOOR.SYS"},                       // first match in byte order
      {"dorinfo1.def", "dorinfo1.def"},               // exact spelling wins
      {"nothere\\MASTER.DAT", "nothere/MASTER.DAT"},  // nothing below a missing level
      {".\\temp\\", "./TEMP/"},                       // trailing separator kept
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::NativePath(row.dos), row.native) << "for " << row.dos;
  }
}

TEST_F(PathsTest, AbsolutePathsAreLookedUpToo) {
  EXPECT_EQ(platform::NativePath(door.path() + "\\master.dat"), door / "MASTER.DAT");
}

TEST_F(PathsTest, MakeAndChangeDirectory) {
  CurrentDirectoryScope inside(door.path());
  EXPECT_EQ(platform::MakeDirectory(".\\temp\\7"), platform::Result::kOk);
  EXPECT_TRUE(test_support::EntryExists("TEMP/7"));
  EXPECT_EQ(platform::MakeDirectory(".\\temp\\7"), platform::Result::kFailed);  // already there
  EXPECT_EQ(platform::MakeDirectory(".\\missing\\7"), platform::Result::kNotFound);

  std::string start = platform::CurrentDirectory();
  EXPECT_EQ(platform::ChangeDirectory(".\\temp\\7"), platform::Result::kOk);
  EXPECT_EQ(platform::CurrentDirectory(), start + "/TEMP/7");
  EXPECT_EQ(platform::ChangeDirectory("..\\.."), platform::Result::kOk);
  EXPECT_EQ(platform::CurrentDirectory(), start);
  EXPECT_EQ(platform::ChangeDirectory(".\\temp\\99"), platform::Result::kNotFound);
  EXPECT_EQ(platform::CurrentDirectory(), start);
}

}  // namespace
