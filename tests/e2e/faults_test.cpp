// The door failing on purpose: the fault-testing build of the door
// (dinoro-faults) makes the Nth call of one kind fail (a write to the
// caller's line, a file open, the exclusive lock, the writes of master.dat,
// temp.dat and the drop file), for every N that a scripted visit (start,
// search, pick, view, download, quit) reaches. Each run must end as a call
// ends: the documented errorlevel, the terminal put back, the work
// directory emptied, the drop file the old one or the new one, master.dat
// intact but for its one pick counter, and no process of the run left.
// A temp.dat whose write fails is left out of the packet instead of going
// out empty. Then the carrier lost (end of file, SIGHUP, SIGTERM, a write
// error) in every state of a call, a table with the same end conditions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/e2e/socket_caller.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;
using e2e::kProtocolQuestion;
using e2e::kReturningToBbs;
using e2e::SocketCaller;
using test_support::ReadFile;

constexpr char kContinuePromptText[] = "Continue? [Y/n/=]";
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
    {"", kEnterPrompt},
    {"\r", kMainScreenEnd},
    {"C", "Food Type: "},
    {"\r", "Price Range: "},
    {"\r", "Seating Size: "},
    {"\r", "Smoking Allowed: "},
    {"\r", "Attire Required: "},
    {"\r", "Which list would you like to see?"},
    {"5", kPickerTitle},
    {"\r", kMainScreenEnd},
    {"1", kEnterPrompt},
    {"\r", kMainScreenEnd},
    {"D", kProtocolQuestion},
    {"Z",
     "**\x18"
     "B00"},
    {"\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18", kEnterPrompt},
    {"\r", kMainScreenEnd},
    {"Q", kReturningToBbs},
};

// The names of the processes that carry the run's mark in their
// environment: the door, and anything it started.
// The environment entry that marks the processes of one run: the run's name
// and this test process's number, so that the same test run at the same
// time from another build (two checkouts on one machine) is never taken for
// this one's.
std::string RunMark(const std::string& variable, const std::string& run) {
  return variable + "=" + run + "." + std::to_string(getpid());
}

std::vector<std::string> ProcessesOfRun(const std::string& mark) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    if (std::atol(entry.path().filename().c_str()) <= 0) continue;
    if (ReadFile(entry.path() / "environ").find(mark + '\0') == std::string::npos) continue;
    std::string name = ReadFile(entry.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

// True once a process of the run with the name runs, within the deadline;
// the caller keeps reading meanwhile (the door lets its output drain
// before it starts a child).
bool ProcessOfRunRuns(const std::string& mark, const std::string& name, e2e::CallerDescriptor& caller) {
  for (int waited = 0; waited < e2e::kDefaultDeadlineMs; waited += 10) {
    for (const std::string& running : ProcessesOfRun(mark)) {
      if (running == name) return true;
    }
    caller.QuietFor(10);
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

  // Starts the fault-testing door (or the program given) with the arming
  // given ("" for none).
  std::unique_ptr<DoorProcess> Start(const std::string& arming, const std::string& run_mark,
                                     const char* program = DINORO_FAULT_BINARY) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment{std::string("PATH=") + DINORO_STANDIN_PATH ":" + (path ? path : ""),
                                         "DINORO_FAULT_LOG=" + log.path() + "/strikes", run_mark};
    if (!arming.empty()) environment.push_back("DINORO_FAULT=" + arming);
    return std::make_unique<DoorProcess>(DoorProcess::Program{program}, folder.path(), std::vector<std::string>{},
                                         environment);
  }

  // Types the visit's first steps (all of them unless a count is given)
  // until one is not answered or the door ends. True when they went through.
  static bool Visit(DoorProcess& door, size_t steps = std::size(kVisit)) {
    for (size_t index = 0; index < steps; ++index) {
      const size_t mark = door.Mark();
      door.Send(kVisit[index].keys);
      if (!door.WaitForBytes(kVisit[index].awaited, mark, kStepDeadlineMs)) return false;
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
        << "DOOR.SYS neither the old nor the new one:\n"
        << drop;
    ExpectMasterIntact();
    EXPECT_EQ(ProcessesOfRun(run_mark), std::vector<std::string>{}) << "processes of the run left";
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

TEST_F(FaultsTest, TheInstalledDoorHasNoArmedSeam) {
  auto door = Start("line-write:1", "DINORO_FAULT_RUN=installed", DINORO_BINARY);
  EXPECT_TRUE(Visit(*door));
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(Struck("line-write:1"));
}

// The members of the packet the door packed for the download, one a line.
std::string PackedMembers(const DoorFolder& folder) {
  const std::string command = "unzip -Z1 '" + folder.Path("temp/3/PIZZA.dnr") + "' | sort";
  std::string members;
  if (FILE* listing = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, listing) != nullptr) members += line;
    pclose(listing);
  }
  return members;
}

// Up to the protocol question of the download: the packet is packed then.
constexpr size_t kStepsToProtocolQuestion = 13;

TEST_F(FaultsTest, TempDatWriteFailsTheSummaryIsLeftOutOfThePacket) {
  auto door = Start("temp-write:1", "DINORO_FAULT_RUN=temp");
  ASSERT_TRUE(Visit(*door, kStepsToProtocolQuestion));
  EXPECT_TRUE(Struck("temp-write:1"));
  EXPECT_EQ(PackedMembers(folder), "host.ans\nmap.ans\nmenu1.ans\nmenu2.ans\nrestad.ans\n");
}

TEST_F(FaultsTest, TempDatWrittenTheSummaryIsPacked) {
  auto door = Start("", "DINORO_FAULT_RUN=temp");
  ASSERT_TRUE(Visit(*door, kStepsToProtocolQuestion));
  EXPECT_EQ(PackedMembers(folder), "host.ans\nmap.ans\nmenu1.ans\nmenu2.ans\nrestad.ans\ntemp.dat\n");
}

// One kind of call: its name in the arming, and whether a failure of it is a
// lost carrier.
struct FaultKindCase {
  const char* name;
  bool carrier_lost;
};

void PrintTo(const FaultKindCase& kind, std::ostream* out) { *out << kind.name; }

class FaultLoopTest : public FaultsTest, public ::testing::WithParamInterface<FaultKindCase> {};

TEST_P(FaultLoopTest, EveryNthCallFailingEndsTheCallCleanly) {
  const FaultKindCase& kind = GetParam();
  int reached = 0;
  for (int n = 1; n <= kMostCalls; ++n) {
    const std::string arming = std::string(kind.name) + ":" + std::to_string(n);
    const std::string run_mark = RunMark("DINORO_FAULT_RUN", arming);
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
                         [](const ::testing::TestParamInfo<FaultKindCase>& row) {
                           std::string name = row.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Carrier loss in every state of a call. The caller is on a socket the host
// hands over (-HANDLE), the sysop's console on the harness's terminal. Each
// state is reached by a path of steps; then the line is lost one of four
// ways: the caller's end closed (end of file), SIGHUP, SIGTERM, or a write
// error (the caller's end stops reading, and a key that makes the door
// write, a nudge, is typed). Every row ends with errorlevel 1 and the same
// end conditions as the fault loop.

enum class Loss { kEndOfFile, kHangUp, kTerminate, kWriteError };

// Where a step's keys are typed: by the caller, or on the sysop's console.
enum class Keyboard { kCaller, kConsole };

struct StateStep {
  const char* keys;
  const char* awaited;  // on the caller's line
  Keyboard keyboard = Keyboard::kCaller;
};

// What a state needs besides its path.
enum class Holdup {
  kNone,
  kSlowUnpacker,  // pkunzip takes seconds: the loss comes while it runs
  kSlowPacker,    // pkzip the same
  kLockedMaster,  // the test holds master.dat's lock during the pick
};

struct CallState {
  const char* name;
  std::vector<StateStep> path;
  StateStep nudge;  // a key the state answers with output; none while a child runs
  Holdup holdup = Holdup::kNone;
};

const StateStep kEnter{"", kEnterPrompt};
const StateStep kToMain{"\r", kMainScreenEnd};
const StateStep kToPicker{"L", kPickerTitle};
const StateStep kPick{"\r", kMainScreenEnd};
const StateStep kNoNudge{"", ""};

const std::vector<CallState> kCallStates = {
    {"Title", {kEnter}, {"\r", kMainScreenEnd}},
    {"MainMenu", {kEnter, kToMain}, {"R", kMainScreenEnd}},
    {"HelpScreen", {kEnter, kToMain, {"H", kContinuePromptText}, {"Y", kEnterPrompt}}, {"\r", kMainScreenEnd}},
    {"NotImplementedWindow", {kEnter, kToMain, {"M", "Sorry"}}, {"\r", kMainScreenEnd}},
    {"FileNotFoundWindow", {kEnter, kToMain, {"3", "FILE NOT FOUND!"}}, {"\r", kMainScreenEnd}},
    {"PreferenceEntry", {kEnter, kToMain, {"C", "Food Type: "}}, {"\r", "Price Range: "}},
    {"SearchResults",
     {kEnter, kToMain, {"C", "Food Type: "}, {"\r\r\r\r\r", "Which list would you like to see?"}},
     {"5", kPickerTitle}},
    {"Picker", {kEnter, kToMain, kToPicker}, {"\r", kMainScreenEnd}},
    {"PacketScreen", {kEnter, kToMain, kToPicker, kPick, {"1", kEnterPrompt}}, {"\r", kMainScreenEnd}},
    {"ProtocolMenu", {kEnter, kToMain, kToPicker, kPick, {"D", kProtocolQuestion}}, {"X", "XModem"}},
    {"ScreenfulPrompt", {kEnter, kToMain, {"H", kContinuePromptText}}, {"Y", "line 30"}},
    {"Unpacker", {kEnter, kToMain, kToPicker, {"\r", ""}}, kNoNudge, Holdup::kSlowUnpacker},
    {"Packer", {kEnter, kToMain, kToPicker, kPick, {"D", ""}}, kNoNudge, Holdup::kSlowPacker},
    {"LockedMasterDat", {kEnter, kToMain, kToPicker, {"\r", ""}}, kNoNudge, Holdup::kLockedMaster},
    {"Chat",
     {kEnter, kToMain, {"\x1bOP", "The sysop would like to chat with you.", Keyboard::kConsole}},
     {"x", "x", Keyboard::kConsole}},
};

struct CarrierLossCase {
  const CallState* state;
  Loss loss;
};

const char* NameOf(Loss loss) {
  switch (loss) {
    case Loss::kEndOfFile: return "EndOfFile";
    case Loss::kHangUp: return "Sighup";
    case Loss::kTerminate: return "Sigterm";
    case Loss::kWriteError: return "WriteError";
  }
  return "";
}

void PrintTo(const CarrierLossCase& row, std::ostream* out) { *out << row.state->name << NameOf(row.loss); }

std::vector<CarrierLossCase> AllCarrierLossCases() {
  std::vector<CarrierLossCase> cases;
  for (const CallState& state : kCallStates) {
    for (Loss loss : {Loss::kEndOfFile, Loss::kHangUp, Loss::kTerminate, Loss::kWriteError}) {
      cases.push_back({&state, loss});
    }
  }
  return cases;
}

class CarrierLossTest : public FaultsTest, public ::testing::WithParamInterface<CarrierLossCase> {
 protected:
  // A help screen of 30 numbered lines: more than a screenful.
  void UseLongHelpScreen() {
    std::string help;
    for (int line = 1; line <= 30; ++line) help += "line " + std::to_string(line) + "\r\n";
    folder.Write("help.ans", help);
  }

  // A directory put first on PATH whose pkunzip or pkzip waits two seconds
  // before the stand-in does its work.
  std::string SlowProgram(const char* name) {
    const std::string path = programs.path() + "/" + name;
    test_support::WriteFile(
        path, std::string("#!/bin/sh\nsleep 2\nexec '") + DINORO_BUILD_DIR + "/bin/" + name + "' \"$@\"\n");
    chmod(path.c_str(), 0755);
    return programs.path() + ":";
  }

  // Types a step's keys where they belong.
  static void Type(DoorProcess& door, SocketCaller& caller, const StateStep& step) {
    if (step.keyboard == Keyboard::kConsole) {
      door.Send(step.keys);
    } else {
      caller.Send(step.keys);
    }
  }

  // Types a step's keys and waits for its answer (none awaited: true at once).
  static bool Take(DoorProcess& door, SocketCaller& caller, const StateStep& step) {
    const size_t mark = caller.Mark();
    Type(door, caller, step);
    return std::string(step.awaited).empty() || caller.WaitForBytes(step.awaited, mark);
  }

  test_support::TempDirectory programs;
};

TEST_P(CarrierLossTest, EndsTheCallCleanly) {
  const CallState& state = *GetParam().state;
  const Loss loss = GetParam().loss;
  const std::string run_mark = RunMark("DINORO_CARRIER_RUN", std::string(state.name) + NameOf(loss));
  UseLongHelpScreen();
  std::string path_first;
  if (state.holdup == Holdup::kSlowUnpacker) path_first = SlowProgram("pkunzip");
  if (state.holdup == Holdup::kSlowPacker) path_first = SlowProgram("pkzip");
  const char* path = std::getenv("PATH");
  SocketCaller caller;
  DoorProcess door(folder.path(), {"-HANDLE", std::to_string(caller.DoorEnd())},
                   {"PATH=" + path_first + DINORO_STANDIN_PATH ":" + (path ? path : ""), run_mark});
  caller.LetGoOfDoorEnd();
  door.RenderAsUtf8();
  int lock = -1;
  for (const StateStep& step : state.path) {
    if (&step == &state.path.back() && state.holdup == Holdup::kLockedMaster) {
      lock = open(folder.Path("master.dat").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_EQ(flock(lock, LOCK_EX), 0);
    }
    ASSERT_TRUE(Take(door, caller, step)) << "on the way, after " << testing::PrintToString(step.keys);
  }
  if (state.holdup == Holdup::kSlowUnpacker || state.holdup == Holdup::kSlowPacker) {
    ASSERT_TRUE(ProcessOfRunRuns(run_mark, "sleep", caller)) << "the slow program runs";
  }
  // The door is in its retries once it has gone quiet after the pick.
  for (int tries = 0; state.holdup == Holdup::kLockedMaster && tries < 20 && !caller.QuietFor(300); ++tries) {
  }
  switch (loss) {
    case Loss::kEndOfFile: caller.Close(); break;
    case Loss::kHangUp: kill(door.pid(), SIGHUP); break;
    case Loss::kTerminate: kill(door.pid(), SIGTERM); break;
    case Loss::kWriteError:
      ASSERT_EQ(shutdown(caller.Descriptor(), SHUT_RD), 0);
      Type(door, caller, state.nudge);
      break;
  }
  int code = door.WaitForExit(kStepDeadlineMs);
  // A door that waits for master.dat's lock may only notice once it has it.
  if (lock >= 0) close(lock);
  if (code == -1) code = door.WaitForExit();
  ExpectCallEndedCleanly(door, code, run_mark, true);
}

INSTANTIATE_TEST_SUITE_P(States, CarrierLossTest, ::testing::ValuesIn(AllCarrierLossCases()),
                         [](const ::testing::TestParamInfo<CarrierLossCase>& row) {
                           return std::string(row.param.state->name) + NameOf(row.param.loss);
                         });

}  // namespace
