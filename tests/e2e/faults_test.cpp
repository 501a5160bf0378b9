// The door failing on purpose: the fault-testing build of the door
// (dinoro-faults) makes the Nth call of one kind fail (a write to the
// caller's line, a file open, the exclusive lock, the writes of master.dat,
// temp.dat and the drop file), for every N that a scripted visit (start,
// search, pick, view, download, quit) reaches. Each run must end as a call
// ends: the documented errorlevel, the terminal put back, the work
// directory emptied, the drop file the old one or the new one, master.dat
// intact but for its one pick counter, and no process of the run left.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;
using test_support::ReadFile;

constexpr char kMainScreenEnd[] = "\x1b[32mHelp";
// How long a step of a visit waits for the door's answer: a fault may take
// the visit elsewhere, and then the rest of the script is not typed.
constexpr int kStepDeadlineMs = 3000;
// Far more calls of any kind than a visit makes: the loop's bound.
constexpr int kMostCalls = 400;

// One step of a visit: the keys typed and the bytes the door answers with.
struct Step {
  const char* keys;
  const char* awaited;
};

// The visit: the title, a search without preferences and its list, the
// pick, a screen of the packet, a download the caller cancels from the
// terminal (ten Ctrl-X), and Q.
const Step kVisit[] = {
    {"", "[ENTER]"},
    {"\r", kMainScreenEnd},
    {"C", "Food Type: "},
    {"\r", "Price Range: "},
    {"\r", "Seating Size: "},
    {"\r", "Smoking Allowed: "},
    {"\r", "Attire Required: "},
    {"\r", "Which list would you like to see?"},
    {"5", "Please Pick One"},
    {"\r", kMainScreenEnd},
    {"1", "[ENTER]"},
    {"\r", kMainScreenEnd},
    {"D", "Please select a protocol: "},
    {"Z", "**\x18" "B00"},
    {"\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18", "[ENTER]"},
    {"\r", kMainScreenEnd},
    {"Q", "Returning to BBS"},
};

// True when some process still carries the run's mark in its environment:
// the door, or anything it started, outlived the run.
bool ProcessOfRunLeft(const std::string& mark) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    if (std::atol(entry.path().filename().c_str()) <= 0) continue;
    const std::string environment = ReadFile(entry.path() / "environ");
    if (environment.find(mark + '\0') != std::string::npos) return true;
  }
  return false;
}

// The door directory of a call: node 3 from a Synchronet DOOR.SYS, two
// restaurants, the first with a zip packet, the stand-ins on PATH.
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    folder.Write("DOOR.SYS", e2e::DropFileFixture("synchronet_DOOR.SYS"));
    folder.WriteMaster({test_support::MakeRestaurant("Pizza Palace", 1, 1, 2, 1, 2, "PIZZA"),
                        test_support::MakeRestaurant("Steak House", 4, 1, 2, 1, 2, "STEAK")});
    ASSERT_TRUE(folder.WritePacket("PIZZA"));
    master_before = ReadFile(folder.Path("master.dat"));
  }

  // Starts the fault-testing door with the arming given ("" for none).
  std::unique_ptr<DoorProcess> Start(const std::string& arming, const std::string& run_mark) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment{std::string("PATH=") + DINORO_SOURCE_DIR "/bin:" + (path ? path : ""),
                                         "DINORO_FAULT_LOG=" + log.path() + "/strikes", run_mark};
    if (!arming.empty()) environment.push_back("DINORO_FAULT=" + arming);
    return std::make_unique<DoorProcess>(DoorProcess::Program{DINORO_FAULT_BINARY}, folder.path(),
                                         std::vector<std::string>{}, environment);
  }

  // Types the visit's steps until one is not answered or the door ends.
  // True when the whole visit went through.
  static bool Visit(DoorProcess& door) {
    for (const Step& step : kVisit) {
      const size_t mark = door.Mark();
      door.Send(step.keys);
      if (!door.WaitForBytes(step.awaited, mark, kStepDeadlineMs)) return false;
    }
    return true;
  }

  // Ends a run that is still going as a caller ends it, by hanging up; the
  // door's exit code.
  static int EndRun(DoorProcess& door) {
    int code = door.WaitForExit(kStepDeadlineMs);
    if (code != -1) return code;
    door.CloseLine();
    return door.WaitForExit();
  }

  // The end conditions of every run, the exit code given.
  void ExpectCallEndedCleanly(DoorProcess& door, int code, const std::string& run_mark, bool carrier_lost) {
    if (carrier_lost) {
      EXPECT_EQ(code, 1) << "a lost carrier's errorlevel";
    } else {
      EXPECT_TRUE(code == 0 || code == 1) << "errorlevel " << code;
    }
    EXPECT_TRUE(door.LineInCanonicalMode()) << "the terminal put back";
    EXPECT_EQ(FilesIn("temp/3"), "") << "the work directory emptied";
    const std::string drop = ReadFile(folder.Path("DOOR.SYS"));
    EXPECT_TRUE(drop == e2e::DropFileFixture("synchronet_DOOR.SYS") || drop == e2e::SynchronetDoorSysWrittenBack())
        << "DOOR.SYS neither the old nor the new one:\n" << drop;
    ExpectMasterIntact();
    EXPECT_FALSE(ProcessOfRunLeft(run_mark)) << "a process of the run is left";
  }

  // master.dat as written, but for the first restaurant's pick counter,
  // which holds 0 or 1 (the visit picks once).
  void ExpectMasterIntact() const {
    std::string after = ReadFile(folder.Path("master.dat"));
    ASSERT_EQ(after.size(), master_before.size());
    const size_t counter = 180 - 2;
    EXPECT_TRUE(after[counter] == 0 || after[counter] == 1) << "pick counter " << int(after[counter]);
    after[counter] = master_before[counter];
    EXPECT_EQ(after, master_before);
  }

  // The names of the entries of a directory below the folder, one a line.
  std::string FilesIn(const std::string& directory) const {
    std::string names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path(directory), error)) {
      names += entry.path().filename().string() + "\n";
    }
    return names;
  }

  // True when the run's Nth call of the kind was made (and failed).
  bool Struck(const std::string& arming) const {
    return ReadFile(log.path() + "/strikes").find(arming + "\n") != std::string::npos;
  }

  DoorFolder folder;
  test_support::TempDirectory log;
  std::string master_before;
};

TEST_F(FaultsTest, TheVisitGoesThroughWithNothingArmed) {
  auto door = Start("", "DINORO_FAULT_RUN=none");
  EXPECT_TRUE(Visit(*door));
  const int code = door->WaitForExit();
  EXPECT_EQ(code, 0);
  ExpectCallEndedCleanly(*door, code, "DINORO_FAULT_RUN=none", false);
  EXPECT_EQ(ReadFile(folder.Path("DOOR.SYS")), e2e::SynchronetDoorSysWrittenBack());
  EXPECT_EQ(ReadFile(folder.Path("master.dat"))[178], 1);
}

// One kind of call: its name in the arming, and whether a failure of it is a
// lost carrier.
struct FaultKindCase {
  const char* name;
  bool carrier_lost;
};

class FaultLoopTest : public FaultsTest, public ::testing::WithParamInterface<FaultKindCase> {};

TEST_P(FaultLoopTest, EveryNthCallFailingEndsTheCallCleanly) {
  const FaultKindCase& kind = GetParam();
  int reached = 0;
  for (int n = 1; n <= kMostCalls; ++n) {
    const std::string arming = std::string(kind.name) + ":" + std::to_string(n);
    const std::string run_mark = "DINORO_FAULT_RUN=" + arming;
    SCOPED_TRACE(arming);
    // Every run starts from the same door directory.
    SetUp();
    if (HasFatalFailure()) return;
    auto door = Start(arming, run_mark);
    Visit(*door);
    const int code = EndRun(*door);
    if (!Struck(arming)) break;
    reached = n;
    ExpectCallEndedCleanly(*door, code, run_mark, kind.carrier_lost);
    std::error_code ignored;
    fs::remove(log.path() + "/strikes", ignored);
    if (HasFailure()) break;
  }
  EXPECT_GE(reached, 1) << "the visit never makes a call of this kind";
  EXPECT_LT(reached, kMostCalls);
  std::printf("%s: calls 1 to %d failed in turn\n", kind.name, reached);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultLoopTest,
                         ::testing::Values(FaultKindCase{"line-write", true}, FaultKindCase{"open", false},
                                           FaultKindCase{"lock", false}, FaultKindCase{"master-write", false},
                                           FaultKindCase{"temp-write", false}, FaultKindCase{"drop-write", false}),
                         [](const ::testing::TestParamInfo<FaultKindCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
