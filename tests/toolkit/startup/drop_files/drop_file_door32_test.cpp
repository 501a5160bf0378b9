// DOOR32.SYS: read only when no other drop file is found anywhere, taken as
// the hosts of today write it, and never written back.
#include <string>
#include <vector>

#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"
#include "toolkit/drop_files/drop_file_door32.hpp"

namespace drop_file_test {
namespace {

using toolkit::Door32Line;
using toolkit::DropFileKind;
using toolkit::StartupOutcome;

// A DOOR32.SYS with the comm type, descriptor, baud, minutes and emulation given (LF, as WWIV writes it).
std::string Door32(const std::string& type, const std::string& handle, const std::string& baud,
                   const std::string& minutes, const std::string& emulation) {
  // Eleven lines in the order of DOOR32.SYS. The ones not passed in stay constant, among them user
  // number 17, security level 80 and, last of all, node 3; the row named "the rest of the lines"
  // checks them.
  return Lines({type, handle, baud, "Mystery BBS 1.0", "17", "Ford Prefect", "ix", "80", minutes, emulation, "3"},
               "\n");
}

// Each row ties the comm type and descriptor to the line chosen at start-up. Type 0 with -1 is
// local, type 0 with a descriptor tries that first and then local, and the other types fall back
// to the standard handles. A socket with baud 0 still gets 38400. Minutes are capped, not wrapped:
// 99999 becomes 32767, the most a signed 16-bit number holds.
TEST_F(DropFileTest, Door32CasesAsHostsWriteThem) {
  const struct {
    const char* name;
    std::string file;
    std::vector<Expected> settings;
    Door32Line line;
  } cases[] = {
      {"local, no descriptor",
       Door32("0", "-1", "0", "30", "1"),
       {{"SerialBps", "0"}, {"SerialHandleGiven", "0"}, {"Door32CommType", "0"}, {"Door32Handle", "-1"}},
       Door32Line::kLocal},
      {"type 0 with a live socket (Envy)",
       Door32("0", "5", "38400", "30", "1"),
       {{"SerialBps", "38400"}, {"SerialHandle", "5"}, {"SerialHandleGiven", "1"}},
       Door32Line::kDescriptorElseLocal},
      {"type 0 with a socket and no baud",
       Door32("0", "6", "0", "30", "1"),
       {{"SerialBps", "38400"}},
       Door32Line::kDescriptorElseLocal},
      {"telnet with -1 (ENiGMA)",
       Door32("2", "-1", "115200", "30", "1"),
       {{"SerialBps", "115200"}, {"SerialHandleGiven", "0"}},
       Door32Line::kStandardHandles},
      {"telnet with a raw socket (Magicka)",
       Door32("2", "7", "57600", "30", "1"),
       {{"SerialBps", "57600"}, {"SerialHandle", "7"}},
       Door32Line::kDescriptorElseStandardHandles},
      {"serial",
       Door32("1", "4", "19200", "30", "1"),
       {{"SerialBps", "19200"}},
       Door32Line::kDescriptorElseStandardHandles},
      {"unknown type", Door32("9", "-1", "2400", "30", "1"), {{"SerialBps", "2400"}}, Door32Line::kStandardHandles},
      {"plain",
       Door32("2", "-1", "0", "30", "0"),
       {{"AnsiMode", "0"}, {"AvatarMode", "0"}, {"RipMode", "0"}},
       Door32Line::kStandardHandles},
      {"ANSI",
       Door32("2", "-1", "0", "30", "1"),
       {{"AnsiMode", "1"}, {"AvatarMode", "0"}, {"RipMode", "0"}},
       Door32Line::kStandardHandles},
      {"AVATAR",
       Door32("2", "-1", "0", "30", "2"),
       {{"AnsiMode", "1"}, {"AvatarMode", "1"}, {"RipMode", "0"}},
       Door32Line::kStandardHandles},
      {"RIP",
       Door32("2", "-1", "0", "30", "3"),
       {{"AnsiMode", "1"}, {"AvatarMode", "0"}, {"RipMode", "1"}},
       Door32Line::kStandardHandles},
      {"Max Graphics",
       Door32("2", "-1", "0", "30", "4"),
       {{"AnsiMode", "1"}, {"RipMode", "0"}},
       Door32Line::kStandardHandles},
      {"the rest of the lines",
       Door32("2", "-1", "0", "45", "1"),
       {{"UserNumber", "17"},
        {"UserName", "Ford Prefect"},
        {"UserAlias", "ix"},
        {"SecurityLevel", "80"},
        {"TimeLeft", "45"},
        {"NodeNumber", "3"},
        {"SysopName", "Sysop"}},
       Door32Line::kStandardHandles},
      {"seconds written as minutes stay minutes",
       Door32("0", "-1", "0", "3600", "1"),
       {{"TimeLeft", "3600"}},
       Door32Line::kLocal},
      {"minutes beyond 16 bits", Door32("0", "-1", "0", "99999", "1"), {{"TimeLeft", "32767"}}, Door32Line::kLocal},
  };
  // Googletest calls SetUp once per test, so each row calls it again to drop the settings and
  // session of the row before. The fresh directory keeps an earlier row's file from being found.
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / "door32.sys", row.file);
    Parse({"-D", directory.path()});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoor32Sys) << row.name;
    EXPECT_EQ(toolkit::Door32LineChoice(), row.line) << row.name;
    ExpectSettings(row.name, row.settings);
    // One minute left after five have passed differs from the 30 or more in the file, so there
    // would be a new time to record if this format were ever written back.
    EXPECT_EQ(EndSession(1, 5), toolkit::WriteBackResult::kNothingToWrite) << row.name;
    // The result code alone could hide a touched file, so the bytes are compared too.
    EXPECT_EQ(test_support::ReadFile(directory / "door32.sys"), row.file) << row.name;
  }
}

TEST_F(DropFileTest, Door32IsReadOnlyWhenNoOtherDropFileIsFoundAnywhere) {
  const std::string door32 = Door32("2", "-1", "38400", "30", "1");
  // A DOOR.SYS of 31 lines, the count by which its kind is told below; index 9 is the caller's
  // name.
  std::vector<std::string> door_sys(31, "0");
  door_sys[0] = "COM1:";
  door_sys[9] = "OTHER";

  // A DOOR.SYS in the current directory wins over a DOOR32.SYS in the drop path.
  test_support::WriteFile(drop / "DOOR32.SYS", door32);
  test_support::WriteFile(current / "DOOR.SYS", Lines(door_sys));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoorSys31);
  EXPECT_EQ(toolkit::Door32LineChoice(), Door32Line::kNotDoor32);

  // Without it the DOOR32.SYS of the drop path is read.
  SetUp();
  // SetUp resets settings and session but leaves both directories as they are. The DOOR.SYS has to
  // be removed by hand, while the DOOR32.SYS written above is still there to be found.
  std::filesystem::remove(current / "DOOR.SYS");
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoor32Sys);

  // A drop path naming the file itself.
  SetUp();
  Parse({"-D", drop / "door32.SYS"});
  ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  // The path was given as door32.SYS, yet the one reported has the spelling found on disk.
  EXPECT_EQ(toolkit::DropFile().path, drop / "DOOR32.SYS");
}

TEST_F(DropFileTest, Door32WithMissingLinesIsNotRead) {
  // Ten lines instead of eleven: the node number is missing at the end. One absent line is enough
  // to refuse the whole file.
  test_support::WriteFile(drop / "DOOR32.SYS", Lines({"2", "-1", "38400", "x", "1", "N", "N", "1", "30", "1"}));
  EXPECT_EQ(StartWithDropPath(), StartupOutcome::kDropFileNotRead);
}

}  // namespace
}  // namespace drop_file_test
