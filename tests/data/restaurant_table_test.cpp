// Loading master.dat into the restaurant table, the shared open's wait for
// a file another process holds, and the pick counter write-back.
#include "data/restaurant_table.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/shared_file.hpp"
#include "tests/data/record_fixture.hpp"
#include "tests/support/temp_directory.hpp"
#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

// A record's bytes with a given name and pick count.
std::string RecordWithName(const std::string& name, uint16_t pick_count = 0) {
  data::RestaurantRecord record;
  // Copies the characters without a terminator and checks no length, so a name has to fit the
  // record's field.
  std::memcpy(record.Name, name.data(), name.size());
  record.PickCount = pick_count;
  data::RecordBytes bytes = data::EncodeRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

// Records named R1, R2, ... Rn.
std::string NumberedRecords(int count) {
  std::string file;
  // The pick count equals the record's number, so a record loaded into the wrong slot shows in
  // both fields.
  for (int k = 1; k <= count; ++k) file += RecordWithName("R" + std::to_string(k), static_cast<uint16_t>(k));
  return file;
}

// The pick counter of restaurant k as the file holds it.
uint16_t FilePickCount(int k) {
  std::string file = ReadFile("master.dat");
  // Records are 180 bytes long and the pick count is the last two, low byte first. Restaurant 2
  // has it at 2 * 180 - 2 = 358. The file must hold at least k records, as nothing here checks its
  // length.
  size_t at = static_cast<size_t>(k) * 180 - 2;
  return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | (static_cast<uint8_t>(file[at + 1]) << 8));
}

// The toolkit runs in local mode (so its waits sleep instead of reading a
// fake line), in a scratch door directory, with an empty table.
class RestaurantTableTest : public test_support::ToolkitSession {
 protected:
  void SetUp() override {
    StartSession(test_support::Mode::kLocal);
    // The table, the match list and the counters are global and outlive a test, so what the last
    // one loaded is wiped here.
    for (auto& record : data::RestaurantTable) record = data::RestaurantRecord{};
    for (auto& slot : data::MatchList) slot = 0;
    data::RestaurantCount = 0;
    data::MatchCount = 0;
    data::CurrentRestaurant = 0;
  }

  // Has to stand before the scope below, which takes its path: members are built in the order they
  // are declared and destroyed in reverse.
  test_support::TempDirectory door_directory;
  test_support::CurrentDirectoryScope inside{door_directory.path()};
};

TEST_F(RestaurantTableTest, FileLengthGivesTheCountOfWholeRecords) {
  struct Case {
    size_t length;
    int16_t count;
  };
  // The lengths sit on both sides of a record's end: 179 is one byte short of the first record and
  // 359 one byte short of the second, so the started record must not count.
  for (Case c : {Case{0, 0}, Case{179, 0}, Case{180, 1}, Case{359, 1}, Case{540, 3}}) {
    std::string file = NumberedRecords(3).substr(0, std::min<size_t>(c.length, 540));
    WriteFile("master.dat", file);
    // Cleared for each length, because neighbouring cases expect the same count and a load that
    // set nothing would otherwise pass on the old value.
    data::RestaurantCount = 0;
    data::MatchCount = 0;
    data::LoadRestaurants();
    EXPECT_EQ(data::RestaurantCount, c.count) << c.length;
    EXPECT_EQ(data::MatchCount, c.count) << c.length;
  }
  // The table still holds the last case, the 540 bytes of three records.
  EXPECT_STREQ(data::RestaurantTable[1].Name, "R1");
  EXPECT_EQ(data::RestaurantTable[3].PickCount, 3);
  EXPECT_EQ(data::MatchList[1], 1);
  EXPECT_EQ(data::MatchList[2], 2);
  EXPECT_EQ(data::MatchList[3], 3);
}

TEST_F(RestaurantTableTest, RecordsAreDecodedFieldByFieldWithTheNameCut) {
  data::RecordBytes bytes = data_test::DistinctRecordBytes();
  // The record under test comes second, so it is also read from the right offset, 180, and not
  // just from the start of the file.
  WriteFile("master.dat", RecordWithName("First") + std::string(bytes.begin(), bytes.end()));
  data::LoadRestaurants();
  ASSERT_EQ(data::RestaurantCount, 2);
  const data::RestaurantRecord& second = data::RestaurantTable[2];
  EXPECT_EQ(std::string(second.Name).size(), 49u);
  EXPECT_EQ(second.FoodType, 0x0708);
  EXPECT_EQ(second.PickCount, 0xABCD);
  data::RecordBytes expected = bytes;
  // Byte 49 is the last of the name field and gives way to the terminator, which leaves 49
  // characters of name.
  expected[49] = 0;
  // Encoding the loaded record again compares its 180 bytes in one go, so a field that was swapped
  // or lost on the way shows up here.
  EXPECT_EQ(data::EncodeRecord(second), expected);
}

TEST_F(RestaurantTableTest, MissingFileIsCreatedEmpty) {
  data::LoadRestaurants();
  EXPECT_EQ(data::RestaurantCount, 0);
  EXPECT_EQ(data::MatchCount, 0);
  ASSERT_TRUE(test_support::EntryExists("master.dat"));
  EXPECT_EQ(std::filesystem::file_size("master.dat"), 0u);
}

TEST_F(RestaurantTableTest, WhatIsWrongWithTheFileIsLogged) {
  const std::string where = std::filesystem::current_path().string();
  const struct {
    const char* name;
    std::string bytes;  // none: no file
    std::string problem;
  } cases[] = {
      {"missing", "", "missing or empty: no restaurants"},
      {"cut in a record", NumberedRecords(3) + "xyz", "short: 543 bytes, 3 whole records of 180 bytes read"},
      {"longer than the table", NumberedRecords(100), "holds 100 records; the first 99 are used"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the events of one load apart from the next.
    test_support::SysopLogCapture log;
    // The case before left its file behind, and loading without a file creates an empty one, so
    // the "missing" case is real only after this removal.
    std::filesystem::remove("master.dat");
    if (!c.bytes.empty()) WriteFile("master.dat", c.bytes);
    data::LoadRestaurants();
    // Exactly one event is expected. For the cut file, 3 * 180 + 3 = 543 bytes give three whole
    // records, and the three bytes over are reported.
    EXPECT_EQ(log.Events(), std::vector<std::string>{"problem: master.dat in " + where + " " + c.problem}) << c.name;
  }
  test_support::SysopLogCapture log;
  WriteFile("master.dat", NumberedRecords(2));
  data::LoadRestaurants();
  EXPECT_TRUE(log.Lines().empty()) << "a sound file is not logged";
}

TEST_F(RestaurantTableTest, MoreThanNinetyNineRecordsLoadTheFirstNinetyNine) {
  // 31 records more than the table takes. Slots count from 1, so the last one is 99 and holds R99.
  WriteFile("master.dat", NumberedRecords(130));
  data::LoadRestaurants();
  EXPECT_EQ(data::RestaurantCount, 99);
  EXPECT_EQ(data::MatchCount, 99);
  EXPECT_STREQ(data::RestaurantTable[99].Name, "R99");
  EXPECT_EQ(data::MatchList[99], 99);
}

TEST_F(RestaurantTableTest, SharedOpenNeverCutsTheFile) {
  WriteFile("master.dat", NumberedRecords(2));
  // With plain fopen the mode "wb+" empties an existing file. The shared open takes the same mode
  // but must keep the contents, as the comparison after closing shows.
  data::SharedFile file = data::OpenSharedFile("master.dat", "wb+");
  ASSERT_NE(file.stream, nullptr);
  EXPECT_GE(file.handle, 0);
  // The first byte of "R1": the stream can be read and stands at the start of the file.
  EXPECT_EQ(std::fgetc(file.stream), 'R');
  data::CloseSharedFile(file);
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_EQ(file.handle, -1);
  EXPECT_EQ(ReadFile("master.dat"), NumberedRecords(2));
  data::CloseSharedFile(file);  // closing nothing does nothing
}

// CPU seconds this process has used so far.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // User and system time are added up, since a loop that keeps retrying the lock would spend much
  // of its time in the kernel.
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6 +
         static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(RestaurantTableTest, LoadWaitsWithoutSpinningWhileAnotherProcessHoldsTheFile) {
  WriteFile("master.dat", NumberedRecords(4));
  // The holder writes a byte here once it has the lock. Without that signal the load could run
  // before the file is taken and the test would prove nothing.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Another node: holds the file for two seconds.
    int descriptor = open("master.dat", O_RDWR);
    // The file is opened after the fork, so the lock belongs to the holder's own descriptor and is
    // not shared with the parent.
    if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "L", 1) != 1) _exit(1);
    sleep(2);
    // Leaving the process closes the descriptor and so frees the lock. _exit skips the destructors
    // and the test framework's clean-up, which belong to the parent.
    _exit(0);
  }
  // With the parent's copy of the write end closed, a holder that dies early makes the read below
  // return 0 instead of blocking for good.
  close(ready[1]);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);

  double cpu_before = CpuSeconds();
  data::LoadRestaurants();
  double cpu_used = CpuSeconds() - cpu_before;

  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The load ran only after the holder let go: it found the lock taken.
  EXPECT_EQ(data::RestaurantCount, 4);
  EXPECT_STREQ(data::RestaurantTable[4].Name, "R4");
  // The wait lasts about two seconds, so a busy loop would use far more CPU time than half a
  // second.
  EXPECT_LT(cpu_used, 0.5) << "the wait must block, not spin";
}

TEST_F(RestaurantTableTest, PickCountedFromTheFileValueAndWrappingAt65536) {
  WriteFile("master.dat", RecordWithName("A", 7) + RecordWithName("B", 65535) + RecordWithName("C", 9));
  data::LoadRestaurants();

  // The count is 16 bits wide: 65535 + 1 is stored as 0, in memory and in the file alike.
  EXPECT_TRUE(data::RecordPick(2));
  EXPECT_EQ(data::RestaurantTable[2].PickCount, 0);
  EXPECT_EQ(FilePickCount(2), 0);
  EXPECT_EQ(ReadFile("master.dat").size(), 540u);

  // Another node counted picks since this one loaded: they are kept.
  std::string file = ReadFile("master.dat");
  // Bytes 178 and 179 are the first record's pick count, low byte first.
  file[178] = static_cast<char>(0xF4);  // 500 = 0x01F4
  file[179] = 0x01;
  WriteFile("master.dat", file);
  EXPECT_TRUE(data::RecordPick(1));
  // 501 and not 8: the pick is added to the 500 now in the file, not to the 7 that this process
  // loaded, and the table then takes over the result.
  EXPECT_EQ(data::RestaurantTable[1].PickCount, 501);
  EXPECT_EQ(FilePickCount(1), 501);
  EXPECT_EQ(FilePickCount(3), 9);
}

TEST_F(RestaurantTableTest, PickChangesNothingWithoutTheRecordOrTheFile) {
  WriteFile("master.dat", RecordWithName("A", 7) + RecordWithName("B", 8));
  data::LoadRestaurants();

  // The file was cut to one record since the load: nothing is written past its end.
  WriteFile("master.dat", RecordWithName("A", 7));
  // Record 2 would start at byte 180, where the file now ends. The pick is refused, and the count
  // in memory stays at 8 as well.
  EXPECT_FALSE(data::RecordPick(2));
  EXPECT_EQ(data::RestaurantTable[2].PickCount, 8);
  EXPECT_EQ(ReadFile("master.dat").size(), 180u);

  // Two restaurants are loaded, so 0 and 3 are the nearest numbers outside the valid ones.
  EXPECT_FALSE(data::RecordPick(0));
  EXPECT_FALSE(data::RecordPick(3));

  // No stream at all: master.dat cannot be opened as a file.
  std::filesystem::remove("master.dat");
  // A directory of that name cannot be opened for writing, whichever user runs the test, so the
  // open itself fails.
  std::filesystem::create_directory("master.dat");
  EXPECT_FALSE(data::RecordPick(1));
  EXPECT_EQ(data::RestaurantTable[1].PickCount, 7);
}

TEST_F(RestaurantTableTest, TwoProcessesPickingAtOnceLoseNoPick) {
  WriteFile("master.dat", RecordWithName("A", 1) + RecordWithName("B", 40000));
  data::LoadRestaurants();
  pid_t pickers[2];
  for (pid_t& picker : pickers) {
    // Each child starts with its own copy of the loaded table, where the count is 40000. The two
    // meet in the file alone, so a child that counted from its copy would wipe out the other's
    // picks.
    picker = fork();
    ASSERT_GE(picker, 0);
    if (picker == 0) {
      int written = 0;
      for (int i = 0; i < 50; ++i) written += data::RecordPick(2) ? 1 : 0;
      // The exit status is the child's one way to report back: 0 says that its 50 picks were all
      // written.
      _exit(written == 50 ? 0 : 1);
    }
  }
  for (pid_t picker : pickers) {
    int status = 0;
    ASSERT_EQ(waitpid(picker, &status, 0), picker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 40000 + 2 * 50. The value lies above 32767, so it also shows that the count is handled as
  // unsigned.
  EXPECT_EQ(FilePickCount(2), 40100);
  EXPECT_EQ(FilePickCount(1), 1);
}

}  // namespace
