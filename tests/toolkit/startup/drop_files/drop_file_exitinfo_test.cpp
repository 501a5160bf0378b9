// EXITINFO.BBS: the layout by size, the values taken (then DORINFO1.DEF's over
// them), and the record written back in place with the time granted.
#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"

namespace drop_file_test {
namespace {

using toolkit::DropFileKind;
using toolkit::StartupOutcome;
using toolkit::WriteBackResult;

// Low byte first, as the record stores its numbers: 19200 is 0x4B00 and becomes 00 4B. Bits above
// the sixteenth are dropped.
void Put16(std::string* bytes, size_t at, unsigned value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Each byte goes through uint8_t because char may be signed; a byte of 0x80 or more would
// otherwise turn negative and spoil the upper bits. The bytes 60 09 give 0x0960, which is 2400.
unsigned Get16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A length-prefixed text into a field of the given capacity, the rest zero.
void PutText(std::string* bytes, size_t at, size_t capacity, const std::string& text) {
  (*bytes)[at] = static_cast<char>(text.size());
  // The field takes capacity + 1 bytes with its length byte, so the name at 241 with capacity 35
  // ends at 276 and the town starts at 277. Zeroing the rest matters when a shorter text replaces
  // a longer one, since the test compares every byte.
  for (size_t index = 0; index < capacity; ++index) (*bytes)[at + 1 + index] = index < text.size() ? text[index] : '\0';
}

// An EXITINFO.BBS of the given size: a filled-in basic record (cut short for
// a smaller size) and a pattern in every byte beyond 476.
std::string ExitInfo(size_t size) {
  // The buffer is never smaller than the basic record, so the fixed offsets below stay inside it
  // even for size 0. The cut to the wanted size comes last.
  std::string bytes(std::max<size_t>(size, 476), '\0');
  // The pattern shows whether a write-back disturbs bytes it does not own: byte 476 is 476 * 31 %
  // 251 = 198, and its neighbours differ from it.
  for (size_t at = 476; at < size; ++at) bytes[at] = static_cast<char>(at * 31 % 251);
  Put16(&bytes, 0, 2400);
  PutText(&bytes, 241, 35, "Record Name");
  PutText(&bytes, 277, 25, "Record Town");
  PutText(&bytes, 303, 15, "PASSWD");
  PutText(&bytes, 319, 12, "555-0001");
  PutText(&bytes, 332, 12, "555-0002");
  PutText(&bytes, 345, 5, "18:30");
  PutText(&bytes, 351, 8, "11-02-24");
  bytes[360] = 0x04 | 0x01;  // page pausing, ANSI off, another bit kept
  Put16(&bytes, 373, 100);
  // Six counters at 375, 377 and so on up to 385, holding 10 to 15. Distinct values reveal a
  // counter read from the wrong place: TimesOn is expected as 10, the first, and KbDownloadedToday
  // as 15, the last.
  for (int counter = 0; counter < 6; ++counter) Put16(&bytes, 375 + 2 * counter, 10 + counter);
  Put16(&bytes, 387, 30);
  Put16(&bytes, 389, 22);
  bytes[392] = 0x02 | 0x10;
  PutText(&bytes, 400, 5, "23:00");
  PutText(&bytes, 420, 5, "20:05");
  Put16(&bytes, 435, 500);
  // The last value set ends at byte 436, so a record cut to 452 bytes still holds all of them.
  bytes.resize(size);
  return bytes;
}

// Speed, name, town, security level and time all differ from those in ExitInfo, so a setting shows
// which file it came from.
constexpr char kDorinfo[] = "RA BBS\r\nSYSOP\r\n\r\nCOM2\r\n19200\r\n\r\nJOHN\r\nSMITH\r\nTOWN\r\n0\r\n90\r\n60\r\n";

TEST_F(DropFileTest, ExitInfoLayoutsBySizeAreReadAndWrittenBack) {
  const struct {
    size_t size;
    DropFileKind kind;
    // A 452-byte file grows to 476, while in a 900-byte file the bytes from 644 on must stay as
    // they were.
    size_t written_size;  // bytes of the record written back
    // False for the two largest sizes, where only speed, name and town are expected at the offsets
    // ExitInfo fills; the other values placed there must neither be read as settings nor change.
    bool basic_places;
  } cases[] = {
      {452, DropFileKind::kExitInfoBasic, 476, true},       {476, DropFileKind::kExitInfoBasic, 476, true},
      {900, DropFileKind::kExitInfoExtras, 644, true},      {1493, DropFileKind::kExitInfoExtension, 1493, true},
      {2000, DropFileKind::kExitInfoExtension, 1493, true}, {2363, DropFileKind::kExitInfoExtended, 2363, false},
      {3000, DropFileKind::kExitInfoExtended, 2363, false},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    const std::string original = ExitInfo(row.size);
    test_support::WriteFile(directory / "EXITINFO.BBS", original);
    test_support::WriteFile(directory / "dorinfo1.def", kDorinfo);
    Parse({"-D", directory.path()});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.size;
    EXPECT_EQ(toolkit::DropFile().kind, row.kind) << row.size;
    // DORINFO1.DEF's values stand over the record's.
    ExpectSettings(std::to_string(row.size), {{"UserName", "John Smith"},
                                              {"UserLocation", "Town"},
                                              {"SerialBps", "19200"},
                                              {"AnsiMode", "0"},
                                              {"TimeLeft", "60"},
                                              {"SecurityLevel", "90"}});
    if (row.basic_places) {
      ExpectSettings(std::to_string(row.size), {{"UserPassword", "PASSWD"},
                                                {"DataPhone", "555-0001"},
                                                {"HomePhone", "555-0002"},
                                                {"LastCallTime", "18:30"},
                                                {"LastCallDate", "11-02-24"},
                                                {"PagePausing", "1"},
                                                {"TimesOn", "10"},
                                                {"KbDownloadedToday", "15"},
                                                {"ScreenLength", "22"},
                                                {"AvatarMode", "1"},
                                                {"EventTime", "23:00"},
                                                {"LoginTime", "20:05"}});
    } else {
      ExpectSettings(std::to_string(row.size), {{"UserPassword", ""}, {"ScreenLength", "23"}, {"PagePausing", "1"}});
    }

    // Ten minutes pass and the caller is given five more: D is 5.
    DoorControl.AnsiMode = true;
    // With ANSI switched on above and page pausing off here, the flag byte at 360 has to go from
    // 0x05 to 0x09: 0x04 is cleared, 0x08 is set and 0x01, which belongs to neither, survives.
    DoorControl.PagePausing = false;
    std::strcpy(DoorControl.UserLocation, "New Town");
    // DORINFO1.DEF gave 60 minutes. After ten have passed 50 would be left, so 55 means five were
    // granted. In the record this turns 30 into 25 at offset 387 and 500 into 505 at offset 435.
    ASSERT_EQ(EndSession(55, 10), WriteBackResult::kWritten) << row.size;

    std::string expected = original;
    // Zeros fill the bytes by which a short file grows; a longer file keeps its own length and its
    // tail.
    expected.resize(std::max(row.size, row.written_size), '\0');
    Put16(&expected, 0, 19200);
    PutText(&expected, 241, 35, "John Smith");
    PutText(&expected, 277, 25, "New Town");
    if (row.basic_places) {
      PutText(&expected, 319, 12, "555-0001");
      expected[360] = 0x08 | 0x01;
      Put16(&expected, 373, 90);
      Put16(&expected, 387, 25);
      Put16(&expected, 435, 505);
    }
    const std::string written = test_support::ReadFile(directory / "EXITINFO.BBS");
    // An assertion, because the loop below indexes both strings by the expected length.
    ASSERT_EQ(written.size(), expected.size()) << row.size;
    for (size_t at = 0; at < expected.size(); ++at) {
      // Only the first difference is reported, with its offset, since one misplaced field could
      // otherwise fail hundreds of times. The unary plus prints the byte as a number instead of a
      // character.
      if (written[at] != expected[at]) {
        ADD_FAILURE() << row.size << ": byte " << at << " is " << +static_cast<uint8_t>(written[at]) << ", not "
                      << +static_cast<uint8_t>(expected[at]);
        break;
      }
    }
    EXPECT_EQ(test_support::ReadFile(directory / "dorinfo1.def"), kDorinfo) << row.size;
  }
}

TEST_F(DropFileTest, ExitInfoThatCannotBeUsedIsNotRead) {
  const struct {
    const char* name;
    size_t size;
    bool dorinfo;
  } cases[] = {{"451 bytes", 451, true}, {"empty", 0, true}, {"no DORINFO1.DEF beside it", 476, false}};
  // 451 is one byte below the smallest size the test above reads. The last row has a usable record
  // but lacks the companion file, which is needed as well.
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / "EXITINFO.BBS", ExitInfo(row.size));
    if (row.dorinfo) test_support::WriteFile(directory / "DORINFO1.DEF", kDorinfo);
    // Equal times keep the newest-file rule from deciding between the two files.
    SetModified(directory / "EXITINFO.BBS", kStartTime);
    if (row.dorinfo) SetModified(directory / "DORINFO1.DEF", kStartTime);
    Parse({"-D", directory.path()});
    // The unusable EXITINFO.BBS is the choice: there is no falling back to DORINFO1.DEF.
    EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kDropFileNotRead) << row.name;
  }
}

TEST_F(DropFileTest, ALongRecordTextCountsAsEmpty) {
  std::string record = ExitInfo(476);
  // The letters of PASSWD still follow the length byte, so the test shows that an impossible
  // length empties the text instead of being cut to 15.
  record[303] = 16;  // one more than the password holds
  test_support::WriteFile(drop / "EXITINFO.BBS", record);
  test_support::WriteFile(drop / "DORINFO1.DEF", kDorinfo);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.UserPassword, "");
}

TEST_F(DropFileTest, ASpeedBeyondSixteenBitsLeavesTheRecordsSpeedAsItWas) {
  // DORINFO1.DEF's 115200 stands over the record's 2400, but the record's
  // 16-bit field cannot hold it: cut to 16 bits it would read as 49664.
  std::string dorinfo = kDorinfo;
  // The first match is the speed line; the new text is one character longer, which a line-based
  // file allows.
  dorinfo.replace(dorinfo.find("19200"), 5, "115200");
  test_support::WriteFile(drop / "EXITINFO.BBS", ExitInfo(476));
  test_support::WriteFile(drop / "DORINFO1.DEF", dorinfo);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_EQ(DoorControl.SerialBps, 115200u);
  // 60 minutes less the ten passed is 50, so no time was granted and the speed is what this
  // write-back is about.
  ASSERT_EQ(EndSession(50, 10), WriteBackResult::kWritten);
  EXPECT_EQ(Get16(test_support::ReadFile(drop / "EXITINFO.BBS"), 0), 2400u);
}

TEST_F(DropFileTest, ExitInfoGoneAtExitIsNotCreatedAgain) {
  test_support::WriteFile(drop / "EXITINFO.BBS", ExitInfo(476));
  test_support::WriteFile(drop / "DORINFO1.DEF", kDorinfo);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  // Removed while the session runs, as a host might do. The write-back must report failure and
  // leave no new file behind.
  std::filesystem::remove(drop / "EXITINFO.BBS");
  EXPECT_EQ(EndSession(50, 10), WriteBackResult::kFailed);
  EXPECT_FALSE(test_support::EntryExists(drop / "EXITINFO.BBS"));
}

}  // namespace
}  // namespace drop_file_test
