// The start-up settings around the drop file: node and defaults, the local
// start, the command line's speed and port over the drop file's, going on
// without a drop file, and the fatal message.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"

namespace drop_file_test {
namespace {

using toolkit::DropFileKind;
using toolkit::StartupOutcome;

// A standard DOOR.SYS of 31 lines on the port (COMn:) at the speed of line 5.
std::string DoorSys(const std::string& port_line, const std::string& speed) {
  std::vector<std::string> lines(31, "0");
  lines[0] = port_line;
  lines[1] = speed;
  lines[4] = speed;
  lines[9] = "CALLER";
  lines[19] = "GR";
  return Lines(lines);
}

// The start returns kLocalNeedsName with the defaults already in place. The name comes afterwards
// through FinishLocalName, which sets UserName and UserAlias together and can be called again with
// another name.
TEST_F(DropFileTest, LocalStartNeedsTheNameWindowWithoutAName) {
  Parse({"-L"});
  // Set beforehand so that the "0" expected below shows the start turning it off, not a value
  // nobody touched.
  DoorControl.AvatarMode = true;
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kLocalNeedsName);
  ExpectSettings("-L", {{"SerialBps", "0"},
                        {"UserLocation", "Unknown Location"},
                        {"SysopName", "Sysop"},
                        {"NodeNumber", "1"},
                        {"ScreenLength", "23"},
                        {"PagePausing", "1"},
                        {"AvatarMode", "0"},
                        {"AnsiMode", "1"},
                        {"TimeLeft", "60"}});
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone);
  toolkit::FinishLocalName("Sam Sysop");
  ExpectSettings("typed", {{"UserName", "Sam Sysop"}, {"UserAlias", "Sam Sysop"}});
  // A name of nothing but spaces counts as no name and becomes "Sysop".
  toolkit::FinishLocalName("   ");
  ExpectSettings("blank", {{"UserName", "Sysop"}, {"UserAlias", "Sysop"}});
  // 50 characters go in and 35 stay: a long name is cut, not refused.
  toolkit::FinishLocalName(std::string(50, 'n').c_str());
  EXPECT_EQ(std::string(DoorControl.UserName), std::string(35, 'n'));
}

// The DOOR.SYS in the current directory names CALLER at 38400 on COM2:, so any of its values
// showing up would mean it was read. -B 2400 has no effect either: a local session keeps speed 0.
TEST_F(DropFileTest, LocalStartWithANameReadsNoDropFile) {
  test_support::WriteFile(current / "DOOR.SYS", DoorSys("COM2:", "38400"));
  Parse({"-L", "-USERNAME", "John", "Smith", "-BBSNAME", "The", "Dock", "-B", "2400"});
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  ExpectSettings("-L -USERNAME", {{"UserName", "John Smith"}, {"UserLocation", "The Dock"}, {"SerialBps", "0"}});
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone);
  toolkit::RestoreHeldBackSettings();
  EXPECT_EQ(toolkit::WriteBackDropFile(), toolkit::WriteBackResult::kNothingToWrite);
}

// COMn is stored as n - 1 (COM4 gives 3), while a bare number is stored as it is (-P 1 gives 1).
// Both -P 0 and -P COM1 therefore mean port 0, which does not replace the file's port. A COM0:
// file is local, with port -1 and speed 0, whatever the options say.
TEST_F(DropFileTest, CommandLineSpeedAndPortOverTheDropFile) {
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> arguments;
    const char* bps;
    const char* port;
    const char* speed_at_exit;
  } cases[] = {
      {"-B replaces", DoorSys("COM2:", "38400"), {"-B", "57600"}, "57600", "1", "38400"},
      {"-B does not make a local file remote", DoorSys("COM0:", "38400"), {"-B", "57600"}, "0", "-1", "0"},
      {"-P replaces", DoorSys("COM2:", "38400"), {"-P", "COM4"}, "38400", "3", "38400"},
      {"-P 0 cannot override", DoorSys("COM2:", "38400"), {"-P", "0"}, "38400", "1", "38400"},
      {"-P COM1 cannot override", DoorSys("COM2:", "38400"), {"-P", "COM1"}, "38400", "1", "38400"},
      {"-P on a local file", DoorSys("COM0:", "0"), {"-P", "2"}, "0", "-1", "0"},
      {"both", DoorSys("COM1:", "38400"), {"-B", "2400", "-P", "1"}, "2400", "1", "38400"},
  };
  for (const auto& row : cases) {
    // The framework runs SetUp once per test, so each row calls it again to keep the row before
    // from leaking into its settings.
    SetUp();
    test_support::WriteFile(drop / "DOOR.SYS", row.file);
    ASSERT_EQ(StartWithDropPath(row.arguments), StartupOutcome::kReady) << row.name;
    ExpectSettings(row.name, {{"SerialBps", row.bps}, {"SerialPort", row.port}});
    // This must come after the check above: it puts the file's own speed back over that of -B, so
    // in the first row 57600 becomes 38400 again.
    toolkit::RestoreHeldBackSettings();
    EXPECT_EQ(Setting("SerialBps"), row.speed_at_exit) << row.name;
  }
}

// The last row must stay the one that starts, because the settings checked after the loop are
// those it leaves. Here -P 0 does count as a port given, though it cannot override a drop file's
// port.
TEST_F(DropFileTest, WithoutADropFileOnlyBothSerialOptionsGoOn) {
  const struct {
    std::vector<std::string> arguments;
    StartupOutcome outcome;
  } cases[] = {
      {{}, StartupOutcome::kDropFileNotRead},
      {{"-B", "2400"}, StartupOutcome::kDropFileNotRead},
      {{"-P", "0"}, StartupOutcome::kDropFileNotRead},
      {{"-B", "2400", "-P", "0", "-USERNAME", "Jo", "-TIMELEFT", "20"}, StartupOutcome::kReady},
  };
  for (const auto& row : cases) {
    SetUp();
    Parse(row.arguments);
    EXPECT_EQ(toolkit::TakeStartupSettings(), row.outcome) << row.arguments.size();
  }
  ExpectSettings(
      "-B 2400 -P 0",
      {{"SerialBps", "2400"}, {"SerialPort", "0"}, {"UserName", "Jo"}, {"TimeLeft", "20"}, {"SysopName", "Sysop"}});
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone);
}

TEST_F(DropFileTest, AFileThatIsNotReadLeavesTheCommandLineSettings) {
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys("COM2:", "38400").substr(0, 60));
  ASSERT_EQ(StartWithDropPath({"-B", "2400", "-P", "COM3", "-USERNAME", "Kept"}), StartupOutcome::kReady);
  ExpectSettings("short DOOR.SYS", {{"UserName", "Kept"}, {"SerialBps", "2400"}, {"SerialPort", "2"}});
}

TEST_F(DropFileTest, ADropPathTooLongIsRefusedRatherThanCutToAnotherNode) {
  // Two nodes' directories whose paths differ only in the last character:
  // node12's path is one character too long, node1's just fits.
  const std::string base = drop.path() + "/" + std::string(59 - drop.path().size() - 7, 'b');
  // The base is 59 - 7 + 1 = 53 characters long, and "/node1" adds 6 to make 59; the "2" added
  // below makes 60. The sum needs a temporary directory path of at most 52 characters, as the
  // subtraction is unsigned.
  const std::string node1 = base + "/node1";
  ASSERT_EQ(node1.size(), 59u);
  std::filesystem::create_directories(node1);
  std::filesystem::create_directories(node1 + "2");
  // Kept for comparison: a path cut to 59 characters would lead to this file, so it must read the
  // same after each attempt.
  const std::string node1_file = DoorSys("COM1:", "38400");
  test_support::WriteFile(node1 + "/DOOR.SYS", node1_file);
  test_support::WriteFile(node1 + "2/DOOR.SYS", DoorSys("COM2:", "38400"));
  Parse({"-D", node1 + "2", "-N", "12"});
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kDropFilePathTooLong);
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone);
  EXPECT_EQ(toolkit::WriteBackDropFile(), toolkit::WriteBackResult::kNothingToWrite);
  EXPECT_EQ(test_support::ReadFile(node1 + "/DOOR.SYS"), node1_file);
  // With the port and the speed both given the door starts as without a
  // drop file: neither node's file is read or written.
  for (const std::vector<std::string>& serial :
       {std::vector<std::string>{"-B", "2400", "-P", "0"}, std::vector<std::string>{"-P", "COM1", "-B", "2400"}}) {
    SetUp();
    std::vector<std::string> arguments = {"-D", node1 + "2", "-N", "12", "-USERNAME", "Jo"};
    arguments.insert(arguments.end(), serial.begin(), serial.end());
    Parse(arguments);
    EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << serial[0];
    EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone);
    // Both nodes' files say 38400, so 2400 can only have come from -B.
    EXPECT_EQ(DoorControl.SerialBps, 2400u);
    EXPECT_EQ(toolkit::WriteBackDropFile(), toolkit::WriteBackResult::kNothingToWrite);
    EXPECT_EQ(test_support::ReadFile(node1 + "/DOOR.SYS"), node1_file);
  }
  // Only one of them is not enough.
  SetUp();
  // -B without -P: the start is refused as it was with neither option.
  Parse({"-D", node1 + "2", "-B", "2400"});
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kDropFilePathTooLong);
  // In local mode no drop file is read, so the path is never used.
  SetUp();
  Parse({"-D", node1 + "2", "-L", "-USERNAME", "Sam"});
  EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
}

// What PrintFatalStartupMessage prints for the message.
std::string FatalMessage(const char* message = toolkit::kDropFileNotReadMessage) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* output = open_memstream(&buffer, &size);
  toolkit::PrintFatalStartupMessage(message, output);
  // Closing the stream brings buffer and size up to date, so the string is built only afterwards.
  // The buffer is allocated by open_memstream and must be freed here.
  std::fclose(output);
  std::string printed(buffer, size);
  std::free(buffer);
  return printed;
}

// The hint follows whichever message is passed in, so the messages themselves do not contain it.
TEST_F(DropFileTest, TheFatalMessageNamesTheProgramAndGivesTheHint) {
  Parse({});
  EXPECT_EQ(FatalMessage(),
            "Dinoro: Unable to read door information (drop) file.\n"
            "Use the -HELP command line option for help, or -LOCAL for local mode.\n");
  EXPECT_EQ(FatalMessage(toolkit::kDropFilePathTooLongMessage),
            "Dinoro: The drop file path given with -D is longer than 59 characters.\n"
            "Use the -HELP command line option for help, or -LOCAL for local mode.\n");
  // Two changes show in one result: an empty program name is replaced by "Door", and without a
  // command line seen the hint about options is left out.
  DoorControl.ProgramName[0] = '\0';
  DoorControl.CommandLineSeen = false;
  EXPECT_EQ(FatalMessage(), "Door: Unable to read door information (drop) file.\n");
}

}  // namespace
}  // namespace drop_file_test
