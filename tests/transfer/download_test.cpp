// The downloads: temp.dat byte by byte, the pack command run inside the
// work directory, the driver call on the archive, the result texts, the way
// back to the door's directory, and the cases in which nothing is packed.
#include "transfer/download.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/restaurant_table.hpp"
#include "tests/data/record_fixture.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"
#include "toolkit/line/line.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::MakeRestaurant;
using test_support::Mode;
using test_support::ReadFile;
using test_support::RunUntilExit;
using test_support::ToolkitSession;
using test_support::WriteFile;

// A caller who types each group of keys only after one more child program
// has run: keys typed while a child runs are dropped by the toolkit, so a
// test of an action with two children (the packer and the driver) has to
// type in step with them. Group n is handed out once n children have run.
class PacedLine final : public toolkit::Line {
 public:
  explicit PacedLine(std::vector<std::string> groups) : groups_(std::move(groups)) {}
  bool Write(const uint8_t*, size_t) override { return true; }
  int Read(uint8_t* buffer, size_t, int timeout_ms) override {
    // A wait (not the toolkit's drop of typed-ahead keys) moves on to the
    // next group once its child has run.
    if (taken_ == groups_[group_].size() && timeout_ms > 0 && group_ + 1 < groups_.size() && children_run_ > group_) {
      ++group_;
      taken_ = 0;
    }
    if (taken_ < groups_[group_].size()) {
      buffer[0] = static_cast<uint8_t>(groups_[group_][taken_++]);
      return 1;
    }
    return timeout_ms > 0 ? -1 : 0;
  }
  void Release() override { ++children_run_; }

 private:
  std::vector<std::string> groups_;
  size_t group_ = 0;
  size_t taken_ = 0;
  size_t children_run_ = 0;
};

// The files the pack command names after the archive, one per line.
const std::string kPackedFiles = "restad.ans\nmenu1.ans\nmenu2.ans\nmap.ans\nhost.ans\ntemp.dat\n";

class DownloadTest : public ToolkitSession {
 protected:
  // Runs the packet download with the keys typed before the packer, after
  // it, and after the driver; true when the download returned.
  bool RunPaced(std::vector<std::string> groups) {
    toolkit::SetCurrentLine(std::make_unique<PacedLine>(std::move(groups)));
    line = nullptr;
    return RunUntilExit(transfer::DownloadPacket) == -1;
  }
  // A picked restaurant with the packet name given and its advert
  // unpacked, fake pkzip and DSZ.
  void PickRestaurantNamed(const char* packet, const std::string& driver = "exit 0") {
    door.LoadRestaurants({MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, packet)});
    data::CurrentRestaurant = 1;
    WriteFile(door.Work("restad.ans"), "advert");
    door.InstallProgram("pkzip", "echo packed > \"$1\"");
    door.InstallProgram("DSZ", driver);
  }
  // Runs the action on the keys; true when it returned.
  template <typename Action>
  bool Run(const std::string& keys, Action action) {
    TypeKeys(keys);
    return RunUntilExit(action) == -1;
  }
  test_support::DoorDirectory door;
};

TEST_F(DownloadTest, TempDatHoldsTheSummaryByteByByte) {
  const data::RecordBytes record = data_test::DistinctRecordBytes();
  WriteFile(door.Path("master.dat"), std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  data::LoadRestaurants();
  data::CurrentRestaurant = 1;
  ASSERT_TRUE(transfer::WriteTempDat());
  std::string expected;
  const auto bytes = [&](int first, int count) {
    expected.append(reinterpret_cast<const char*>(record.data()) + first, static_cast<size_t>(count));
  };
  bytes(0, 49);
  expected += '\0';  // the name's forced terminator
  bytes(50, 50);     // info block
  for (int field : {144, 148, 154, 158, 156, 142, 150, 152, 146}) bytes(field, 2);
  bytes(160, 10);  // the phone number's three parts
  bytes(170, 8);   // the packet name, not terminated
  EXPECT_EQ(ReadFile(door.Work("temp.dat")), expected);
}

TEST_F(DownloadTest, AnOlderTempDatIsWrittenOverFromItsStart) {
  PickRestaurantNamed("PIZZA");
  WriteFile(door.Work("temp.dat"), std::string(140, 'x'));
  ASSERT_TRUE(transfer::WriteTempDat());
  const std::string written = ReadFile(door.Work("temp.dat"));
  ASSERT_EQ(written.size(), 140u);
  EXPECT_EQ(written.substr(0, 12), std::string("Pizza Palace", 12));
  EXPECT_EQ(written.substr(128, 8), std::string("PIZZA\0\0\0", 8));
  EXPECT_EQ(written.substr(136), "xxxx");
}

TEST_F(DownloadTest, ThePacketIsPackedAndSentFromTheWorkDirectory) {
  PickRestaurantNamed("PIZZA");
  ASSERT_TRUE(RunPaced({"", "z", "\r"}));
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "pkzip\nPIZZA.dnr\n" + kPackedFiles);
  EXPECT_EQ(door.WorkingDirectoryOf("pkzip"), door.Root() + "/temp/3\n");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsz\nPIZZA.dnr\n");
  EXPECT_EQ(door.WorkingDirectoryOf("DSZ"), door.WorkingDirectoryOf("pkzip"));
  EXPECT_EQ(ReadFile(door.Work("temp.dat")).size(), 136u);
  EXPECT_EQ(fs::current_path().string(), door.Root());
  // The main screen again, without the panel.
  EXPECT_EQ(Screen().RowText(5).substr(23, 12), std::string(12, ' '));
}

TEST_F(DownloadTest, WithTempALinkToAnotherDiskTheDoorStillComesBackToItsDirectory) {
  PickRestaurantNamed("PIZZA");
  // The sysop keeps the scratch directories elsewhere, .\temp a link to them.
  fs::create_directories(door.Path("ramdisk"));
  fs::rename(door.Path("temp"), door.Path("ramdisk/temp"));
  fs::create_directory_symlink(door.Path("ramdisk/temp"), door.Path("temp"));
  ASSERT_TRUE(RunPaced({"", "z", "\r"}));
  EXPECT_EQ(door.WorkingDirectoryOf("pkzip"), door.Root() + "/ramdisk/temp/3\n");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsz\nPIZZA.dnr\n");
  EXPECT_EQ(fs::current_path().string(), door.Root());
}

TEST_F(DownloadTest, TheResultShowsOnAClearedScreenUntilEnter) {
  PickRestaurantNamed("PIZZA");
  ASSERT_FALSE(RunPaced({"", "x"}));
  EXPECT_EQ(Screen().RowText(1).substr(0, 26), "File transfer successful. ");
  EXPECT_EQ(Screen().RowText(23).substr(71, 7), "[ENTER]");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsx\nPIZZA.dnr\n");
  StartSession(Mode::kAnsi);
  door.InstallProgram("DSZ", "exit 128");
  ASSERT_FALSE(RunPaced({"", "y"}));
  EXPECT_EQ(Screen().RowText(1).substr(0, 29), "File transfer not completed. ");
}

// True when the log holds the event.
bool Logged(const test_support::SysopLogCapture& log, const std::string& event) {
  const std::vector<std::string> events = log.Events();
  return std::find(events.begin(), events.end(), event) != events.end();
}

TEST_F(DownloadTest, NothingIsSentWhenThePackerFailsOrThereIsNoScreenToPack) {
  test_support::SysopLogCapture log;
  PickRestaurantNamed("PIZZA");
  // An archive of that name from an earlier download, or planted by the packet.
  WriteFile(door.Work("PIZZA.dnr"), "planted");
  door.InstallProgram("pkzip", "exit 14");
  ASSERT_FALSE(RunPaced({"", "z"}));
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "pkzip\nPIZZA.dnr\n" + kPackedFiles);
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  EXPECT_EQ(Screen().RowText(1).substr(0, 29), "File transfer not completed. ");
  EXPECT_TRUE(Logged(log, "problem: packing PIZZA.dnr failed (exit code 14); nothing sent"));
  // A packet that was refused or missing left no screen: nothing is packed.
  StartSession(Mode::kAnsi);
  log.Use();
  fs::current_path(door.Root());  // the first run ended at the Enter prompt, in the work directory
  fs::remove(door.Path("pkzip.args"));
  fs::remove(door.Work("restad.ans"));
  ASSERT_FALSE(RunPaced({"", "z"}));
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  EXPECT_EQ(Screen().RowText(1).substr(0, 29), "File transfer not completed. ");
  EXPECT_TRUE(Logged(log, "problem: no screen of packet PIZZA in the work directory; nothing sent"));
}

TEST_F(DownloadTest, AnEightCharacterPacketNameWithoutTerminator) {
  PickRestaurantNamed("LONGNAME");
  ASSERT_TRUE(RunPaced({"", "1", "\r"}));
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "pkzip\nLONGNAME.dnr\n" + kPackedFiles);
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsx\n-k\nLONGNAME.dnr\n");
}

TEST_F(DownloadTest, NothingHappensWithoutACurrentRestaurant) {
  PickRestaurantNamed("PIZZA");
  data::CurrentRestaurant = 0;
  ASSERT_TRUE(Run("", transfer::DownloadPacket));
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(test_support::EntryExists(door.Work("temp.dat")));
}

TEST_F(DownloadTest, AHostilePacketNameIsNeitherPackedNorSent) {
  PickRestaurantNamed("..\\..\\x");
  ASSERT_FALSE(Run("", transfer::DownloadPacket));
  EXPECT_EQ(Screen().RowText(1).substr(0, 29), "File transfer not completed. ");
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  EXPECT_EQ(fs::current_path().string(), door.Root());
}

TEST_F(DownloadTest, WithoutAWorkDirectoryTheDoorsFilesAreNeverPacked) {
  PickRestaurantNamed("PIZZA");
  fs::remove_all(door.Work(""));
  ASSERT_TRUE(Run("\r", transfer::DownloadPacket));
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  // Still the door's directory, not two levels above it.
  EXPECT_EQ(fs::current_path().string(), door.Root());
}

TEST_F(DownloadTest, ASummaryThatCannotBeWrittenIsLeftOut) {
  PickRestaurantNamed("PIZZA");
  fs::create_directory(door.Work("temp.dat"));
  ASSERT_TRUE(RunPaced({"", "z", "\r"}));
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsz\nPIZZA.dnr\n");
  EXPECT_TRUE(fs::is_directory(door.Work("temp.dat")));
}

TEST_F(DownloadTest, ATempDatThatIsALinkIsNeverWrittenThrough) {
  PickRestaurantNamed("PIZZA");
  const std::string master = ReadFile(door.Path("master.dat"));
  // The packet brought temp.dat as a link to master.dat, and another to a
  // file that is not there yet.
  ASSERT_EQ(symlink(door.Path("master.dat").c_str(), door.Work("temp.dat").c_str()), 0);
  ASSERT_TRUE(RunPaced({"", "z", "\r"}));
  EXPECT_EQ(ReadFile(door.Path("master.dat")), master);
  EXPECT_TRUE(fs::is_symlink(door.Work("temp.dat")));
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsz\nPIZZA.dnr\n");
  fs::remove(door.Work("temp.dat"));
  ASSERT_EQ(symlink(door.Path("created-elsewhere").c_str(), door.Work("temp.dat").c_str()), 0);
  StartSession(Mode::kAnsi);
  ASSERT_TRUE(RunPaced({"", "z", "\r"}));
  EXPECT_FALSE(test_support::EntryExists(door.Path("created-elsewhere")));
}

TEST_F(DownloadTest, AWorkDirectoryThatIsALinkIsNeitherWrittenNorPacked) {
  PickRestaurantNamed("PIZZA");
  fs::create_directory(door.Path("elsewhere"));
  WriteFile(door.Path("elsewhere/private.txt"), "not for callers");
  fs::remove_all(door.Work(""));
  fs::create_directory_symlink(door.Path("elsewhere"), door.Path("temp/3"));
  ASSERT_FALSE(Run("", transfer::DownloadPacket));
  EXPECT_EQ(Screen().RowText(1).substr(0, 29), "File transfer not completed. ");
  EXPECT_EQ(door.ArgumentsOf("pkzip"), "");
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
  EXPECT_FALSE(test_support::EntryExists(door.Path("elsewhere/temp.dat")));
  EXPECT_EQ(fs::current_path().string(), door.Root());
}

TEST_F(DownloadTest, TheViewerIsSentFromTheDoorsDirectory) {
  door.InstallProgram("DSZ");
  ASSERT_FALSE(Run("G", transfer::DownloadViewer));
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "DSZ\nport\n1\nrestrict\nsb\ndnrview.zip\n");
  EXPECT_EQ(door.WorkingDirectoryOf("DSZ"), door.Root() + "\n");
  EXPECT_EQ(Screen().RowText(1).substr(0, 26), "File transfer successful. ");
}

TEST_F(DownloadTest, LocalModeNeverRunsTheDriver) {
  StartSession(Mode::kLocal);
  PickRestaurantNamed("PIZZA");
  // A local session has no caller to lose: the keys have to finish the action.
  ASSERT_TRUE(Run("Z\r", transfer::DownloadViewer));
  EXPECT_EQ(door.ArgumentsOf("DSZ"), "");
}

}  // namespace
