// Drop files as BBS hosts write them: read into the settings, and written
// back after a session in which the minutes left changed (exact bytes).
#include <string>
#include <vector>

#include "tests/support/toolkit/sysop_log_capture.hpp"
#include "tests/toolkit/startup/drop_files/drop_file_fixture.hpp"
#include "toolkit/control/field_values.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/startup/startup.hpp"

namespace drop_file_test {
namespace {

using toolkit::DropFileKind;
using toolkit::StartupOutcome;
using toolkit::WriteBackResult;

// One host's drop file and what must come of it. The fixture's name and the name it is written
// under are kept apart, since several hosts use the same file name, and so that one fixture can be
// tried under two names, as SFDOORS.DAT is for sfmess.dat.
struct HostCase {
  const char* fixture;     // file in tests/fixtures/dropfiles
  const char* written_as;  // the name the host gives it
  DropFileKind kind;
  std::vector<Expected> settings;
  // Goes to EndSession as the minutes still left, not worked out from the time passed. The x84 row
  // ends with the same 40 minutes it starts with and is still expected to be written back.
  int minutes_left_at_end;
  const char* after;  // expected file after the write-back; null: not rewritten
};

const HostCase kHostCases[] = {
    {"synchronet_DOOR.SYS",
     "DOOR.SYS",
     DropFileKind::kDoorSys52,
     {{"SerialPort", "0"},
      {"ConnectBps", "38400"},
      {"NodeNumber", "3"},
      {"SerialBps", "38400"},
      {"UserName", "John Smith-Jones"},
      {"UserLocation", "Port of Spain"},
      {"HomePhone", "868-555-0101"},
      {"DataPhone", "868-555-0102"},
      {"UserPassword", "SECRET"},
      {"SecurityLevel", "50"},
      {"TimesOn", "12"},
      {"LastCallDate", "12/30/24"},
      {"TimeLeft", "60"},
      {"AnsiMode", "1"},
      {"RipMode", "0"},
      {"ScreenLength", "24"},
      {"ExpirationDate", "01/01/99"},
      {"UserNumber", "42"},
      {"Uploads", "3"},
      {"Downloads", "17"},
      {"KbDownloadedToday", "250"},
      {"SysopName", "Sysop"},
      {"UserAlias", ""}},
     45,
     "synchronet_DOOR.SYS.after"},
    {"wwiv_door.sys",
     "door.sys",
     DropFileKind::kDoorSys52,
     {{"SerialPort", "0"},
      {"SerialBps", "57600"},
      {"NodeNumber", "1"},
      {"UserName", "Arthur Dent"},
      {"UserLocation", "Cottington, UK"},
      {"UserPassword", "towel"},
      {"TimeLeft", "30"},
      {"LastCallDate", "03-15-24"},
      {"BirthDate", "01/15/70"},
      {"SysopName", "Sysop Bob"},
      {"UserAlias", "Ford"},
      {"EventTime", "02:00"},
      {"ErrorFreeConnection", "1"},
      {"LoginTime", "20:15"},
      {"LastCallTime", "19:00"},
      {"KbUploaded", "120"},
      {"KbDownloaded", "340"},
      {"UserComment", "Loves pizza"},
      {"MessagesLeft", "5"}},
     20,
     "wwiv_door.sys.after"},
    {"enigma_DORINFO1.DEF",
     "DORINFO1.DEF",
     DropFileKind::kDorinfo,
     {{"BbsName", "The Rusty Fork"},
      {"SysopName", "Jane Doe"},
      {"SerialPort", "0"},
      {"SerialBps", "115200"},
      {"UserName", "Nuskooler Nuskooler"},
      {"UserLocation", "Leeds, Uk"},
      {"AnsiMode", "1"},
      {"SecurityLevel", "30"},
      {"TimeLeft", "45"}},
     40,
     nullptr},
    {"synchronet_DORINFO1.DEF",
     "DORINFO1.DEF",
     DropFileKind::kDorinfo,
     {{"BbsName", "SYNCHRONET BBS"},
      {"SysopName", "Digital Man"},
      {"SerialBps", "38400"},
      {"UserName", "John Smith"},
      {"UserLocation", "London, England"},
      {"SecurityLevel", "90"},
      {"TimeLeft", "120"}},
     100,
     nullptr},
    {"wwiv_chain.txt",
     "chain.txt",
     DropFileKind::kChainTxt,
     {{"UserNumber", "7"},
      {"UserAlias", "The Knight"},
      {"UserName", "Arthur Pendragon"},
      {"CallSign", ""},
      {"Sex", "M"},
      {"LastCallDate", "12/24/24"},
      {"ScreenWidth", "80"},
      {"ScreenLength", "25"},
      {"SecurityLevel", "255"},
      {"SysopFlag", "1"},
      {"CoSysopFlag", "0"},
      {"AnsiMode", "1"},
      {"TimeLeft", "60"},
      {"SerialBps", "38400"},
      {"SerialPort", "0"},
      {"UserPassword", "Excalibur"}},
     45,
     "wwiv_chain.txt.after"},
    {"SFDOORS.DAT",
     "SFDOORS.DAT",
     DropFileKind::kSfDoorsDat,
     {{"UserNumber", "12"},
      {"UserName", "Mary Jones"},
      {"UserPassword", "Letmein"},
      {"SerialBps", "38400"},
      {"SerialPort", "1"},
      {"TimeLeft", "75"},
      {"AnsiMode", "1"},
      {"SecurityLevel", "20"},
      {"Uploads", "4"},
      {"Downloads", "9"},
      {"SfDoorsFlag17", "0"},
      {"ErrorFreeConnection", "1"},
      {"SfDoorsNumber22", "5"},
      {"SfDoorsNumber23", "6"},
      {"NodeNumber", "2"},
      {"KbDownloadedToday", "100"},
      {"KbUploaded", "200"},
      {"KbDownloaded", "300"},
      {"HomePhone", "555-1212"},
      {"UserLocation", "Springfield"},
      {"RipMode", "1"},
      {"SfDoorsFlag35", "0"},
      {"SerialIrq", "4"},
      {"SerialAddress", "1016"}},
     60,
     "SFDOORS.DAT.after"},
    {"SFDOORS.DAT", "sfmess.dat", DropFileKind::kSfDoorsDat, {{"UserName", "Mary Jones"}}, 60, "SFDOORS.DAT.after"},
    {"CALLINFO.BBS",
     "callinfo.bbs",
     DropFileKind::kCallInfoBbs,
     {{"UserName", "Bob Smith"},
      {"UserLocation", "Ottawa, On"},
      {"SecurityLevel", "40"},
      {"TimeLeft", "30"},
      {"AnsiMode", "1"},
      {"UserPassword", "Pass"},
      {"HomePhone", "613-555-0100"},
      {"ScreenLength", "24"},
      {"SerialPort", "1"},
      {"SerialBps", "19200"}},
     20,
     nullptr},
    {"synchronet_TRIBBS.SYS",
     "TRIBBS.SYS",
     DropFileKind::kTriBbsSys,
     {{"UserNumber", "5"},
      {"UserName", "Alice Cooper"},
      {"UserPassword", "Sekrit"},
      {"SecurityLevel", "60"},
      {"ExpertMode", "1"},
      {"AnsiMode", "1"},
      {"TimeLeft", "90"},
      {"HomePhone", "555-0199"},
      {"UserLocation", "Detroit, Mi"},
      {"BirthDate", "12-31-70"},
      {"NodeNumber", "4"},
      {"SerialPort", "0"},
      {"ConnectBps", "33600"},
      {"SerialBps", "38400"},
      {"FlowControl", "1"},
      {"ErrorFreeConnection", "1"},
      {"BbsName", "Tribbs Test"},
      {"SysopName", "Sysop Sam"},
      {"UserAlias", "Coop"},
      {"RipMode", "0"}},
     45,
     "synchronet_TRIBBS.SYS.after"},
    // Line 1 names a port above 9, or is written in lower case: still the
    // standard form, written back with all 52 lines.
    {"com10_DOOR.SYS",
     "DOOR.SYS",
     DropFileKind::kDoorSys52,
     {{"SerialPort", "9"},
      {"SerialBps", "38400"},
      {"NodeNumber", "3"},
      {"UserName", "John Smith-Jones"},
      {"TimeLeft", "60"},
      {"ScreenLength", "24"}},
     45,
     "com10_DOOR.SYS.after"},
    {"lowercase_com_DOOR.SYS",
     "DOOR.SYS",
     DropFileKind::kDoorSys52,
     {{"SerialPort", "0"},
      {"SerialBps", "38400"},
      {"NodeNumber", "3"},
      {"UserName", "John Smith-Jones"},
      {"TimeLeft", "60"}},
     45,
     "lowercase_com_DOOR.SYS.after"},
    // Lines ended by LF CR: 52 lines, each written back with its own end.
    {"lfcr_DOOR.SYS",
     "DOOR.SYS",
     DropFileKind::kDoorSys52,
     {{"SerialPort", "0"},
      {"NodeNumber", "3"},
      {"UserName", "John Smith-Jones"},
      {"TimeLeft", "60"},
      {"ScreenLength", "24"},
      {"UserNumber", "42"}},
     45,
     "lfcr_DOOR.SYS.after"},
    {"x84_DOOR.SYS",
     "DOOR.SYS",
     DropFileKind::kDoorSysShort,
     {{"UserName", "Zaphod Beeblebrox"},
      {"SerialPort", "1"},
      {"SerialBps", "38400"},
      {"TimeLeft", "40"},
      {"AnsiMode", "1"}},
     40,
     "x84_DOOR.SYS.after"},
};

// Adds nothing to DropFileTest; it gives the table of host files a suite name of its own in the
// test results.
class HostDropFiles : public DropFileTest {};

// Takes each row through a whole session: put the file in a directory, start from that directory,
// compare kind, path and settings, end the session, then compare the file byte for byte.
TEST_F(HostDropFiles, AreReadIntoTheSettingsAndWrittenBack) {
  for (const HostCase& row : kHostCases) {
    // GoogleTest has run SetUp once before the body. It is called again here so that each row
    // begins from the fixture's starting state and not from what the row before left in the global
    // settings.
    SetUp();
    // A directory for each row, so that the drop file of an earlier row cannot be found in place
    // of this one.
    test_support::TempDirectory directory;
    const std::string path = directory / row.written_as;
    const std::string original = Fixture(row.fixture);
    // Stops before an empty text is written out as a drop file. A failed ASSERT leaves the whole
    // test, so the later rows are not run; the EXPECT checks below let the loop go on.
    ASSERT_FALSE(original.empty()) << row.fixture;
    test_support::WriteFile(path, original);
    // Only the directory is named, not the file. The toolkit must find the file itself and tell
    // its kind, which the checks of kind and path then confirm.
    Parse({"-D", directory.path()});
    ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << row.fixture;
    EXPECT_EQ(toolkit::DropFile().kind, row.kind) << row.fixture;
    EXPECT_EQ(toolkit::DropFile().path, path) << row.fixture;
    ExpectSettings(row.fixture, row.settings);

    // The first number is the minutes left, the second the minutes that passed in the door.
    const WriteBackResult result = EndSession(row.minutes_left_at_end, 10);
    // With no after file the host's own bytes are expected, which shows that a kind that is not
    // written back is left untouched.
    const std::string expected = row.after != nullptr ? Fixture(row.after) : original;
    EXPECT_EQ(result, row.after != nullptr ? WriteBackResult::kWritten : WriteBackResult::kNothingToWrite)
        << row.fixture;
    EXPECT_EQ(test_support::ReadFile(path), expected) << row.fixture;
  }
}

// A standard DOOR.SYS of 31 lines with the given lines replaced (CR LF).
std::string DoorSys(const std::vector<std::pair<int, std::string>>& changes, int count = 31) {
  std::vector<std::string> lines = {
      "COM2:",    "2400", "8",  "1",  "N",  "Y", "Y", "Y", "Y",        "JANE DOE", "Here", "1", "2", "pw", "10",  "1",
      "01/01/24", "600",  "10", "GR", "23", "Z", "1", "1", "12/31/99", "9",        "Z",    "0", "0", "0",  "9999"};
  // Fills up a longer file with lines that name their own number, so a line that has slipped shows
  // at once: with count 40 these are L32 to L40, with count 31 none.
  for (int line = 32; line <= count; ++line) lines.push_back("L" + std::to_string(line));
  // Only matters for a count below 31: a count of 30 drops the last line, which makes a file one
  // line too short.
  lines.resize(count);
  // Line numbers count from 1 and must not be above count, as the vector is not grown here.
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return Lines(lines);
}

// Line n (1-based) of a CR LF text, without its end.
std::string LineOf(const std::string& text, int line) {
  size_t start = 0;
  for (int index = 1; index < line; ++index) start = text.find("\r\n", start) + 2;
  // When no end follows, find gives npos and substr stops at the end of the text, so a last line
  // without its end is returned too.
  return text.substr(start, text.find("\r\n", start) - start);
}

// One form of DOOR.SYS. Unlike HostCase it holds the file's text itself and names single lines to
// look for after the write-back, so a row shows just the lines it is about.
struct DoorSysCase {
  const char* name;
  std::string file;
  std::vector<Expected> settings;
  DropFileKind kind;
  std::vector<std::pair<int, std::string>> written;  // lines expected after the write-back
  int written_lines;
};

TEST_F(DropFileTest, DoorSysFormsAndTheirWriteBack) {
  const std::string long_line23(100, 'c');
  const DoorSysCase cases[] = {
      {"Y on line 5",
       DoorSys({{5, "Y"}}),
       {{"SerialBps", "19200"}, {"ConnectBps", "2400"}, {"SerialPort", "1"}},
       DropFileKind::kDoorSys31,
       {{5, "Y"}, {2, "2400"}, {1, "COM2:"}},
       31},
      {"y in lower case", DoorSys({{5, "y"}}), {{"SerialBps", "19200"}}, DropFileKind::kDoorSys31, {{5, "Y"}}, 31},
      {"N on line 5", DoorSys({{5, "N"}}), {{"SerialBps", "2400"}}, DropFileKind::kDoorSys31, {{5, "N"}}, 31},
      {"number on line 5",
       DoorSys({{5, "57600"}}),
       {{"SerialBps", "57600"}},
       DropFileKind::kDoorSys31,
       {{5, "57600"}},
       31},
      {"COM0 is local",
       DoorSys({{1, "COM0:"}, {5, "38400"}}),
       {{"SerialBps", "0"}, {"SerialPort", "-1"}},
       DropFileKind::kDoorSys31,
       {{1, "COM0:"}, {5, "0"}},
       31},
      {"RIP",
       DoorSys({{20, "rip"}}),
       {{"RipMode", "1"}, {"AnsiMode", "1"}},
       DropFileKind::kDoorSys31,
       {{20, "RIP"}},
       31},
      {"NG", DoorSys({{20, "NG"}}), {{"RipMode", "0"}, {"AnsiMode", "0"}}, DropFileKind::kDoorSys31, {{20, "NG"}}, 31},
      {"7E", DoorSys({{20, "7E"}}), {{"AnsiMode", "0"}}, DropFileKind::kDoorSys31, {{20, "NG"}}, 31},
      {"40 lines: the host's lines beyond the 31 go back as they were",
       DoorSys({{35, "SAM SYSOP"}, {36, "SAMMY"}}, 40),
       {{"SysopName", "Sam Sysop"}, {"UserAlias", "Sammy"}},
       DropFileKind::kDoorSys31,
       {{31, "9999"}, {32, "L32"}, {35, "SAM SYSOP"}, {36, "SAMMY"}, {40, "L40"}},  // read, not rewritten
       40},
      {"52 lines",
       DoorSys({{36, "sammy"}, {38, "y"}}, 52),
       {{"UserAlias", "Sammy"}, {"ErrorFreeConnection", "1"}},
       DropFileKind::kDoorSys52,
       {{36, "SAMMY"}, {38, "Y"}, {52, "0"}},
       52},
      {"line 23 over 79 characters",
       DoorSys({{23, long_line23}}),
       {{"ExpirationDate", "12/31/99"}},
       DropFileKind::kDoorSys31,
       {{23, std::string(79, 'c')}},
       31},
      {"COM1 without colon in 31 lines",
       DoorSys({{1, "COM1"}}),
       {{"SerialPort", "0"}, {"UserName", "Jane Doe"}},
       DropFileKind::kDoorSys31,
       {{1, "COM1:"}},
       31},
      // Found by the drop-file fuzz target: the port wrapped to a negative one
      // and was written back as "COM-1:", no longer the standard form. Held,
      // it is written back as the host wrote it.
      {"COM number beyond 16 bits",
       DoorSys({{1, "COM655358:"}}),
       {{"SerialPort", "32766"}},
       DropFileKind::kDoorSys31,
       {{1, "COM655358:"}},
       31},
      // A port line with no valid number is still the standard form's: read
      // as the 5-line form, the 52 lines were written back as 5.
      {"COM: with no number in 52 lines",
       DoorSys({{1, "COM:"}}, 52),
       {{"SerialPort", "-1"}, {"SerialBps", "0"}, {"UserName", "Jane Doe"}},
       DropFileKind::kDoorSys52,
       {{1, "COM0:"}, {10, "JANE DOE"}},
       52},
      {"COM-5: in 31 lines",
       DoorSys({{1, "COM-5:"}}),
       {{"SerialPort", "-1"}, {"UserName", "Jane Doe"}},
       DropFileKind::kDoorSys31,
       {{1, "COM0:"}},
       31},
  };
  for (const DoorSysCase& row : cases) {
    SetUp();
    // The file lies in the fixture's drop directory under one name for all rows, so each row
    // overwrites the file that the row before left written back.
    test_support::WriteFile(drop / "DOOR.SYS", row.file);
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(toolkit::DropFile().kind, row.kind) << row.name;
    ExpectSettings(row.name, row.settings);
    ASSERT_EQ(EndSession(10, 0), WriteBackResult::kWritten) << row.name;
    const std::string written = test_support::ReadFile(drop / "DOOR.SYS");
    int count = 0;
    // Counts CR LF pairs, stepping over both characters each time. The count equals the number of
    // lines only because the last line has its end as well.
    for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) ++count;
    EXPECT_EQ(count, row.written_lines) << row.name;
    for (const auto& [line, text] : row.written) EXPECT_EQ(LineOf(written, line), text) << row.name << " " << line;
  }
}

// The text with every LF replaced by the line end.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string changed;
  // Needs a text with plain LF ends. In a CR LF text the CR would stay and the new end be added to
  // it, giving CR CR LF.
  for (const char character : text) changed += character == '\n' ? end : std::string(1, character);
  return changed;
}

TEST_F(DropFileTest, EveryKindOfLineEndIsReadAndWrittenBack) {
  // The host's DOOR.SYS with LF ends, rewritten with each of the four kinds.
  const std::string original = Fixture("synchronet_DOOR.SYS");
  // Made for a session that ends with 45 minutes left, so EndSession below must be given the same
  // 45 as in the table of host files.
  const std::string after = Fixture("synchronet_DOOR.SYS.after");
  // LF CR has to count as one end. Read as two, it would put an empty line after each line, and
  // the settings checked below would come from the wrong lines. PrintToString shows the control
  // characters as escapes in a failure message.
  for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
    SetUp();
    test_support::WriteFile(drop / "DOOR.SYS", WithLineEnds(original, end));
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << testing::PrintToString(end);
    EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoorSys52) << testing::PrintToString(end);
    ExpectSettings(testing::PrintToString(end), {{"TimeLeft", "60"}, {"ScreenLength", "24"}, {"UserNumber", "42"}});
    ASSERT_EQ(EndSession(45, 10), WriteBackResult::kWritten);
    EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), WithLineEnds(after, end)) << testing::PrintToString(end);
  }
}

TEST_F(DropFileTest, MixedLineEndsComeBackLineForLine) {
  // Each line keeps the end it was read with, the four kinds in turn. The
  // lines hold what the write-back writes, so the file comes back unchanged.
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
  const std::string plain = DoorSys({{18, "1800"}, {19, "30"}, {38, "Y"}, {48, "5"}, {49, "6"}, {52, "7"}}, 52);
  std::string file;
  size_t start = 0;
  for (int line = 0; line < 52; ++line) {
    const size_t end = plain.find("\r\n", start);
    // The 52 lines take the four ends in 13 full rounds. No line here is empty, so a LF is never
    // followed directly by the CR of the next line, which would look like a single LF CR.
    file += plain.substr(start, end - start) + ends[line % 4];
    start = end + 2;
  }
  test_support::WriteFile(drop / "DOOR.SYS", file);
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoorSys52);
  ExpectSettings("mixed", {{"TimeLeft", "30"}, {"UserName", "Jane Doe"}, {"MessagesLeft", "7"}});
  ASSERT_EQ(EndSession(30, 0), WriteBackResult::kWritten);
  EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), file);
}

// Found by the drop-file fuzz target: a value that was only a zero byte is
// written back empty, and its line vanished: the last line, read without a
// line end, and a line ended by a lone CR after one ended by a lone LF (the
// two ends joined into one). The file read again was a line short, TRIBBS.SYS
// then no drop file at all.
TEST_F(DropFileTest, LineWrittenEmptyStaysALine) {
  const std::string nineteen_lines = Lines(std::vector<std::string>(18, "7"));
  const struct {
    const char* name;
    std::string file;
    std::string written_start;  // the written file's first bytes
    std::string written_end;    // and its last
  } cases[] = {
      {"last line a zero byte without an end", nineteen_lines + std::string(1, '\0'), "7\r\n", "\r\n\r\n"},
      {"a zero byte between a LF and a CR", "7\n" + std::string(1, '\0') + "\r" + std::string(17, '\r'), "7\n\n", "\r"},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::WriteFile(drop / "TRIBBS.SYS", row.file);
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    ASSERT_EQ(toolkit::DropFile().kind, DropFileKind::kTriBbsSys) << row.name;
    ASSERT_EQ(EndSession(10, 0), WriteBackResult::kWritten) << row.name;
    const std::string written = test_support::ReadFile(drop / "TRIBBS.SYS");
    EXPECT_TRUE(written.starts_with(row.written_start)) << row.name;
    EXPECT_TRUE(written.ends_with(row.written_end)) << row.name;
    // Starts again on the file just written, which SetUp leaves in the drop directory. If the line
    // written empty were lost, the file would have 18 lines and no longer be taken for a
    // TRIBBS.SYS.
    SetUp();
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kTriBbsSys) << row.name << ": read again";
  }
}

TEST_F(DropFileTest, DoorSysListLinesWithCommasBeforeLine24AreLeftOut) {
  std::vector<std::string> lines;
  const std::string base = DoorSys({{23, "1,2,3,"}});
  for (int line = 1; line <= 31; ++line) {
    lines.push_back(LineOf(base, line));
    if (line == 23) {
      lines.push_back("4,5,6,");
      lines.push_back("7,8");
    }
  }
  lines[23 + 2] = "5";  // line 24 of the file as numbered
  test_support::WriteFile(drop / "DOOR.SYS", Lines(lines));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_STREQ(DoorControl.ExpirationDate, "12/31/99");
  EXPECT_EQ(DoorControl.UserNumber, 9);
  ASSERT_EQ(EndSession(10, 0), WriteBackResult::kWritten);
  const std::string written = test_support::ReadFile(drop / "DOOR.SYS");
  EXPECT_EQ(LineOf(written, 23), "1,2,3,");
  EXPECT_EQ(LineOf(written, 24), "5");
  EXPECT_EQ(LineOf(written, 25), "12/31/99");
}

TEST_F(DropFileTest, ShortDoorSysWriteBack) {
  // Five lines: name, port, speed, minutes and graphics. Port 0 means a local session here, so it
  // is read as -1 and the speed becomes 0 in spite of the 2400 in the file.
  test_support::WriteFile(drop / "DOOR.SYS", Lines({"jo bloggs", "0", "2400", "15", "M"}));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kDoorSysShort);
  ExpectSettings("short", {{"UserName", "Jo Bloggs"}, {"SerialPort", "-1"}, {"SerialBps", "0"}, {"AnsiMode", "0"}});
  ASSERT_EQ(EndSession(12, 3), WriteBackResult::kWritten);
  // The name goes back in the case it was given on reading, unlike in the longer forms, where it
  // goes back in capitals. The port and speed are those of the settings, not the host's 0 and
  // 2400.
  EXPECT_EQ(test_support::ReadFile(drop / "DOOR.SYS"), Lines({"Jo Bloggs", "-1", "0", "12", "M"}));
}

TEST_F(DropFileTest, MaximumTimeIsGivenBackBeforeTheWriteBack) {
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys({{19, "30"}, {18, "1800"}}));
  ASSERT_EQ(StartWithDropPath({"-MAXTIME", "20"}), StartupOutcome::kReady);
  EXPECT_EQ(DoorControl.TimeLeft, 20);
  // Twelve minutes pass in the door: 8 of the 20 are left.
  ASSERT_EQ(EndSession(8, 12), WriteBackResult::kWritten);
  const std::string written = test_support::ReadFile(drop / "DOOR.SYS");
  EXPECT_EQ(LineOf(written, 19), "18");
  EXPECT_EQ(LineOf(written, 18), "1080");
}

TEST_F(DropFileTest, MaximumTimeOutsideOneTo1440HasNoEffect) {
  // 0, 1441 and -5 lie outside the range. 90 lies inside it but above the 60 minutes of the file,
  // and the limit may shorten the time but not lengthen it.
  for (const char* maximum : {"0", "1441", "-5", "90"}) {
    SetUp();
    test_support::WriteFile(drop / "DOOR.SYS", DoorSys({{19, "60"}}));
    ASSERT_EQ(StartWithDropPath({"-MAXTIME", maximum}), StartupOutcome::kReady);
    EXPECT_EQ(DoorControl.TimeLeft, 60) << maximum;
  }
}

TEST_F(DropFileTest, ChainTxtKeyboardSpeedStaysLocal) {
  std::vector<std::string> lines(30, "0");
  lines[19] = "KB";
  lines[15] = "  125.00";
  lines[20] = "0";
  test_support::WriteFile(drop / "CHAIN.TXT", Lines(lines));
  ASSERT_EQ(StartWithDropPath({"-B", "9600"}), StartupOutcome::kReady);
  ExpectSettings("KB", {{"SerialBps", "0"}, {"TimeLeft", "2"}, {"SerialPort", "-1"}});
  ASSERT_EQ(EndSession(2, 0), WriteBackResult::kWritten);
  const std::string written = test_support::ReadFile(drop / "CHAIN.TXT");
  EXPECT_EQ(LineOf(written, 20), "KB");
  EXPECT_EQ(LineOf(written, 15), "0");
  // The 2 minutes go back as 120 seconds, not the 125 that were read, with two decimals and set to
  // the right in ten characters.
  EXPECT_EQ(LineOf(written, 16), "    120.00");
  // The local session has port -1 in the settings, but the line goes back as the 0 it was read as.
  EXPECT_EQ(LineOf(written, 21), "0");
}

TEST_F(DropFileTest, ChainTxtSecondsBeyondSixteenBitsStayAtTheLargest) {
  std::vector<std::string> lines(30, "1");
  lines[15] = "99999.00";
  test_support::WriteFile(drop / "CHAIN.TXT", Lines(lines));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  // The seconds are held at 32767 before they are divided, so 99999 seconds give 546 minutes and
  // not 1666.
  EXPECT_EQ(DoorControl.TimeLeft, 32767 / 60);
}

TEST_F(DropFileTest, MinutesLeftBeyondSixteenBitsStayAtTheLargest) {
  // A host's 65535 for "no limit" must not turn into -1 minutes, which would
  // end the session at once.
  const struct {
    const char* name;
    // The line with the minutes, counted from 1, and the number of lines the file is made with. 0
    // lines marks DOOR.SYS, which DoorSys builds because its first line must name a port.
    int line;
    int lines;
  } cases[] = {{"DORINFO1.DEF", 12, 12},
               {"SFDOORS.DAT", 7, 32},
               {"CALLINFO.BBS", 5, 31},
               {"TRIBBS.SYS", 7, 20},
               {"DOOR.SYS", 19, 0}};
  for (const auto& row : cases) {
    SetUp();
    std::string file;
    if (row.lines == 0) {
      file = DoorSys({{19, "65535"}});
    } else {
      std::vector<std::string> lines(row.lines, "1");
      lines[row.line - 1] = "65535";
      file = Lines(lines);
    }
    test_support::WriteFile(drop / row.name, file);
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(DoorControl.TimeLeft, 32767) << row.name;
    // SetUp leaves the drop directory as it is, so the file is removed; otherwise the next row
    // would start with two drop files to choose from.
    std::filesystem::remove(drop / row.name);
  }
}

// One rule for every place that reads a port: a COM number past what the
// 16-bit setting holds is held at the largest port, never wrapped (65538
// would become port 1), and the write-back leaves the host's line as it was.
TEST_F(DropFileTest, AComNumberPastTheSettingIsHeldAndWrittenBackAsTheHostWroteIt) {
  // Each file holds the port on another line and in its own notation: a bare number, COM and a
  // number, or the same with a colon. The expected result of the write-back differs by kind, but
  // the port's line must be the same afterwards in all of them.
  const struct {
    const char* name;
    int line;
    int lines;  // 0: a 31-line DOOR.SYS
    const char* text;
    WriteBackResult write_back;  // DORINFO1.DEF and CALLINFO.BBS are not written back
  } files[] = {{"CHAIN.TXT", 21, 30, "65538", WriteBackResult::kWritten},
               {"SFDOORS.DAT", 6, 32, "65538", WriteBackResult::kWritten},
               {"TRIBBS.SYS", 12, 20, "65538", WriteBackResult::kWritten},
               {"CALLINFO.BBS", 29, 31, "COM65538", WriteBackResult::kNothingToWrite},
               {"DORINFO1.DEF", 4, 12, "COM65538", WriteBackResult::kNothingToWrite},
               {"DOOR.SYS", 1, 0, "COM65538:", WriteBackResult::kWritten}};
  for (const auto& row : files) {
    SetUp();
    std::string file;
    if (row.lines == 0) {
      file = DoorSys({{row.line, row.text}});
    } else {
      std::vector<std::string> lines(row.lines, "1");
      lines[row.line - 1] = row.text;
      file = Lines(lines);
    }
    test_support::WriteFile(drop / row.name, file);
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    EXPECT_EQ(DoorControl.SerialPort, toolkit::kLargestSerialPort) << row.name;
    ASSERT_EQ(EndSession(2, 0), row.write_back) << row.name;
    // Holds for both results: a file that is not written back is unchanged anyway, and in one that
    // is, the number held in the settings must not replace the host's.
    EXPECT_EQ(LineOf(test_support::ReadFile(drop / row.name), row.line), row.text) << row.name;
    std::filesystem::remove(drop / row.name);
  }
  // With COM in front the number counts from 1, so COM2 is port 1 and COM0 is the local -1. A bare
  // number is the port itself, so 1 is port 1 and 0 is port 0.
  const struct {
    const char* value;
    int16_t port;
  } options[] = {{"COM65538", toolkit::kLargestSerialPort},
                 {"65537", toolkit::kLargestSerialPort},
                 {"COM2", 1},
                 {"1", 1},
                 {"COM0", -1},
                 {"0", 0}};
  for (const auto& option : options) {
    SetUp();
    // No drop file is read here; -P sets the port while the command line is parsed.
    Parse({"-P", option.value});
    EXPECT_EQ(DoorControl.SerialPort, option.port) << "-P " << option.value;
  }
}

TEST_F(DropFileTest, DorinfoNamesAndComZero) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Expected> settings;
  } cases[] = {
      {"two names",
       {"B", "SYS", "", "COM2", "2400", "", "JOHN", "SMITH", "x", "0", "5", "9"},
       {{"UserName", "John Smith"}, {"SysopName", "Sys"}, {"SerialPort", "1"}, {"AnsiMode", "0"}}},
      {"empty last name",
       {"B", "SYS", " ", "COM1", "2400", "", "JOHN", "", "x", "1", "5", "9"},
       {{"UserName", "John"}, {"SysopName", "Sys"}}},
      {"COM0",
       {"B", "S", "", "COM0", "38400", "", "A", "B", "x", "1", "5", "9"},
       {{"SerialBps", "0"}, {"SerialPort", "-1"}}},
      {"long names cut per part",
       {std::string(50, 'b'), std::string(25, 'f'), std::string(25, 'l'), "COM1", "1", "", std::string(20, 'F'),
        std::string(20, 'L'), std::string(30, 'W'), "1", "5", "9"},
       {{"BbsName", std::string(39, 'b')},
        {"SysopName", "F" + std::string(18, 'f') + " L" + std::string(18, 'l')},
        {"UserName", "F" + std::string(16, 'f') + " L" + std::string(16, 'l')},
        {"UserLocation", "W" + std::string(24, 'w')}}},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::WriteFile(drop / "DORINFO1.DEF", Lines(row.lines));
    ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady) << row.name;
    ExpectSettings(row.name, row.settings);
  }
}

TEST_F(DropFileTest, NameCaseStartsEveryPart) {
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys({{10, "jOHN SMITH-JONES o'neil.jr,x\ty"}}));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  // A capital follows a space, hyphen, full stop, comma or tab, but not an apostrophe: "o'neil"
  // becomes "O'neil". The other letters are made small, as in "jOHN" to "John".
  EXPECT_STREQ(DoorControl.UserName, "John Smith-Jones O'neil.Jr,X\tY");
}

TEST_F(DropFileTest, SfDoorsWithoutItsTailIsWrittenWith32Lines) {
  std::vector<std::string> lines(32, "1");
  lines[1] = "ANN";
  lines[9] = "false";
  test_support::WriteFile(drop / "SFDOORS.DAT", Lines(lines, "\n"));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  ExpectSettings("sfdoors", {{"AnsiMode", "0"}, {"RipMode", "0"}, {"SerialPort", "0"}});
  ASSERT_EQ(EndSession(1, 0), WriteBackResult::kWritten);
  std::vector<std::string> expected(32, "1");
  expected[1] = "Ann";
  for (int line : {10, 17, 21}) expected[line - 1] = "FALSE";
  EXPECT_EQ(test_support::ReadFile(drop / "SFDOORS.DAT"), Lines(expected, "\n"));
}

TEST_F(DropFileTest, FilesThatEndEarlyOrHoldGarbageAreNotRead) {
  std::string garbage;
  // 7919 is odd, so the first 256 bytes hold each byte value once. The Ctrl-Z among them ends the
  // file after at most one CR and one LF, far from the 30 lines a CHAIN.TXT needs.
  for (int index = 0; index < 5000; ++index) garbage += static_cast<char>((index * 7919) % 256);
  // The rows that give a line count are one line short of what their kind needs. A standard
  // DOOR.SYS of 30 lines must not pass for the 5-line form either. In the last row the 3 and 9
  // lines would make the 12 of a DORINFO1.DEF if the Ctrl-Z between them did not end the file.
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
  } cases[] = {
      {"empty DOOR.SYS", "DOOR.SYS", ""},
      {"DOOR.SYS of 4 lines", "DOOR.SYS", Lines({"a", "b", "c", "d"})},
      {"standard DOOR.SYS of 30 lines", "DOOR.SYS", DoorSys({}, 30)},
      {"DORINFO1.DEF of 11 lines", "DORINFO1.DEF", Lines(std::vector<std::string>(11, "x"))},
      {"CHAIN.TXT of 29 lines", "CHAIN.TXT", Lines(std::vector<std::string>(29, "x"))},
      {"SFDOORS.DAT of 31 lines", "SFDOORS.DAT", Lines(std::vector<std::string>(31, "x"))},
      {"CALLINFO.BBS of 30 lines", "CALLINFO.BBS", Lines(std::vector<std::string>(30, "x"))},
      {"TRIBBS.SYS of 18 lines", "TRIBBS.SYS", Lines(std::vector<std::string>(18, "x"))},
      {"garbage CHAIN.TXT", "CHAIN.TXT", garbage},
      {"one endless line", "DORINFO1.DEF", std::string(100000, 'x')},
      {"Ctrl-Z before the end", "DORINFO1.DEF",
       Lines({"a", "b", "c"}) + "\x1a" + Lines(std::vector<std::string>(9, "x"))},
  };
  for (const auto& row : cases) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / row.file, row.bytes);
    // A value that is there before the start, to show that a file that is not read leaves the
    // settings alone.
    std::strcpy(DoorControl.UserName, "Before");
    Parse({"-D", directory.path()});
    // Copied after Parse, so that the command line's own changes are not taken for changes made by
    // the drop file.
    const DoorControlRecord before = DoorControl;
    EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kDropFileNotRead) << row.name;
    EXPECT_EQ(toolkit::DropFile().kind, DropFileKind::kNone) << row.name;
    EXPECT_STREQ(DoorControl.UserName, before.UserName) << row.name;
    // Called directly, without a session: with no drop file read there is nothing to write, and
    // the host's bytes must still be there.
    EXPECT_EQ(toolkit::WriteBackDropFile(), WriteBackResult::kNothingToWrite) << row.name;
    EXPECT_EQ(test_support::ReadFile(directory / row.file), row.bytes) << row.name;
  }
}

TEST_F(DropFileTest, GarbageWithEnoughLinesIsReadWithoutHarm) {
  std::string garbage;
  for (int index = 0; index < 20000; ++index) {
    int byte = (index * 7919 + 13) % 256;
    if (byte == 0x1a) byte = 0x1b;  // Ctrl-Z would end the file
    // A LF at every 97th byte gives at least 207 line ends in 20000 bytes, more than the longest
    // form needs, so each kind is read and the test reaches the handling of the values.
    garbage += static_cast<char>(index % 97 == 0 ? '\n' : byte);
  }
  // One more line, longer than the others have to be, to try the cutting of long text.
  garbage += std::string(400, 'L') + "\n";
  for (const char* name : {"DOOR.SYS", "CHAIN.TXT", "SFDOORS.DAT", "TRIBBS.SYS", "CALLINFO.BBS", "DORINFO1.DEF"}) {
    SetUp();
    test_support::TempDirectory directory;
    test_support::WriteFile(directory / name, garbage);
    Parse({"-D", directory.path()});
    EXPECT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady) << name;
    // 35 and 25 characters are the most these two settings take; the long names in the
    // DORINFO1.DEF test are cut to the same lengths.
    EXPECT_LE(std::strlen(DoorControl.UserName), 35u) << name;
    EXPECT_LE(std::strlen(DoorControl.UserLocation), 25u) << name;
    const WriteBackResult result = EndSession(5, 1);
    // Either of the other results will do, as DORINFO1.DEF and CALLINFO.BBS have nothing to write.
    EXPECT_NE(result, WriteBackResult::kFailed) << name;
  }
}

TEST_F(DropFileTest, LongKeptLinesComeBackWhole) {
  std::vector<std::string> lines(30, "3");
  lines[4] = std::string(200, 'k');
  lines[6] = std::string(300, 'z');
  test_support::WriteFile(drop / "CHAIN.TXT", Lines(lines, "\n"));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  ASSERT_EQ(EndSession(0, 0), WriteBackResult::kWritten);
  const std::string written = test_support::ReadFile(drop / "CHAIN.TXT");
  // The line ends on both sides make this match a whole line, not a part of a longer one.
  EXPECT_NE(written.find("\n" + std::string(200, 'k') + "\n"), std::string::npos);
  EXPECT_NE(written.find("\n" + std::string(255, 'z') + "\n"), std::string::npos);
  EXPECT_EQ(written.find(std::string(256, 'z')), std::string::npos);
}

TEST_F(DropFileTest, AFileThatCannotBeReplacedIsLeftAlone) {
  test_support::TempDirectory directory;
  const std::string path = directory / "DOOR.SYS";
  test_support::WriteFile(path, DoorSys({}));
  Parse({"-D", directory.path()});
  ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  // The directory is replaced by a file: nothing can be created beside the drop file.
  std::filesystem::remove_all(directory.path());
  // A plain file now has the directory's name, so creating a file under that path fails whatever
  // rights the test runs with.
  test_support::WriteFile(directory.path(), "not a directory");
  EXPECT_EQ(EndSession(1, 1), WriteBackResult::kFailed);
  // The plain file has to go first, as no directory can be created while it has the name. The
  // directory is put back for TempDirectory, which still holds its path.
  std::filesystem::remove(directory.path());
  std::filesystem::create_directory(directory.path());
}

TEST_F(DropFileTest, AWriteBackThatFailsAtTheFinishIsLogged) {
  // Made before the start, so that it catches what is logged from there to the end; the check
  // below expects a single event.
  test_support::SysopLogCapture log;
  test_support::TempDirectory directory;
  const std::string path = directory / "DOOR.SYS";
  test_support::WriteFile(path, DoorSys({}));
  Parse({"-D", directory.path()});
  ASSERT_EQ(toolkit::TakeStartupSettings(), StartupOutcome::kReady);
  std::filesystem::remove_all(directory.path());
  test_support::WriteFile(directory.path(), "not a directory");
  toolkit::SetCurrentLine(nullptr);
  // Here the finish does the write-back itself, and it returns no result to the test, so the log
  // is where the failure can be seen.
  toolkit::FinishToolkit(0, false);
  EXPECT_EQ(log.Events(), std::vector<std::string>{"problem: drop file " + path + " not written back"});
  // The drop file that was read is state of the whole toolkit and would outlive this test, along
  // with a path that is about to go.
  toolkit::ResetDropFile();
  std::filesystem::remove(directory.path());
  std::filesystem::create_directory(directory.path());
}

TEST_F(DropFileTest, TheReplacedFileKeepsItsPermissions) {
  test_support::WriteFile(drop / "DOOR.SYS", DoorSys({}));
  // 0640 is neither the 0600 often given to temporary files nor the 0644 of a usual umask, so the
  // check does not pass by chance when a new file takes the old one's place.
  std::filesystem::permissions(drop / "DOOR.SYS", std::filesystem::perms(0640));
  ASSERT_EQ(StartWithDropPath(), StartupOutcome::kReady);
  ASSERT_EQ(EndSession(1, 1), WriteBackResult::kWritten);
  EXPECT_EQ(std::filesystem::status(drop / "DOOR.SYS").permissions(), std::filesystem::perms(0640));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(drop.path())) entries += entry.is_regular_file();
  // The drop file alone remains: a helper file made beside it for the replacement must be gone
  // after the write-back.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace drop_file_test
