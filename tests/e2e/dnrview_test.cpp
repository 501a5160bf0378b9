// The offline viewer dnrview on a pseudo-terminal, as a caller runs it on a
// packet downloaded from the door: what a real terminal emulator (libvterm)
// shows of the summary and of each screen, in UTF-8 and in code page 437,
// compared with the door's own rendering of the same screen files; the
// missing-screen note; every bad input's message and exit code; the HTML export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/viewer_packets.hpp"
#include "tools/zip_writer.hpp"

namespace {

using e2e::DoorProcess;
using test_support::ReadFile;
using test_support::WriteFile;

// The last bytes of every page: the key row's end and its four blank cells.
constexpr char kPageEnd[] = "Esc quit    ";

const std::vector<std::string> kUtf8Locale = {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"};
const std::vector<std::string> kNoLocale = {"LC_ALL=", "LC_CTYPE=", "LANG="};

class DnrviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { packets = new e2e::ViewerPackets(); }
  static void TearDownTestSuite() {
    delete packets;
    packets = nullptr;
  }

  // Starts dnrview with the arguments in the environment, the summary
  // drawn; the terminal answers the viewer's question when answers is set.
  std::unique_ptr<DoorProcess> Start(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, bool utf8, bool answers = false) {
    auto viewer =
        std::make_unique<DoorProcess>(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), arguments, environment);
    if (utf8) viewer->RenderAsUtf8();
    if (answers) viewer->AnswerQueries();
    EXPECT_TRUE(viewer->WaitForBytes(kPageEnd)) << testing::PrintToString(viewer->Output());
    return viewer;
  }

  // Presses a key and waits for the whole page it leads to.
  static void Press(DoorProcess& viewer, const std::string& key) {
    ASSERT_TRUE(viewer.Press(key, kPageEnd)) << "after " << testing::PrintToString(key);
  }

  // Rows 1-23 as the terminal shows them, cell for cell (character and
  // colour), against the door's rendering of the screen file.
  static void ExpectDoorRendering(const DoorProcess& viewer, int index) {
    const toolkit::ScreenModel door = e2e::DoorRendering(packets->Screen(index));
    for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
      EXPECT_EQ(viewer.RowText(row), door.RowText(row)) << e2e::kScreenNames[index] << " row " << row;
      for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
        // A blank's foreground shows nothing; the terminal may keep any.
        if (door.At(row, column).character == ' ') continue;
        ASSERT_EQ(viewer.At(row, column).attribute, door.At(row, column).attribute)
            << e2e::kScreenNames[index] << " at " << row << "," << column;
      }
    }
    const std::string title = " " + std::string(e2e::kScreenTitles[index]);
    EXPECT_EQ(viewer.RowText(24).substr(0, 40), (title + std::string(40, ' ')).substr(0, 40));
  }

  static e2e::ViewerPackets* packets;
};

e2e::ViewerPackets* DnrviewTest::packets = nullptr;

// An 80-column row of the summary's frame with texts at their columns.
std::string FramedRow(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row = "\xBA" + std::string(78, ' ') + "\xBA";
  for (const auto& [column, text] : texts) row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

// The summary of Mama Rosa's Trattoria, row by row, as the sample guide describes her.
void ExpectRosaSummary(const DoorProcess& viewer) {
  EXPECT_EQ(viewer.RowText(1),
            "\xC9" + std::string(29, '\xCD') + " Restaurant Packet " + std::string(30, '\xCD') + "\xBB");
  EXPECT_EQ(viewer.RowText(3), FramedRow({{5, "Mama Rosa's Trattoria"}}));
  EXPECT_EQ(viewer.RowText(4), FramedRow({{5, "Phone:"}, {23, "(312) 555-0142"}}));
  EXPECT_EQ(viewer.RowText(5), FramedRow({{5, "214 Church Street - handmade pasta"}}));
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"Food Type:", "Italian"},   {"Price Range:", "$11 - $20"},       {"Seating Size:", "51 - 100"},
      {"Reservations:", "Yes"},    {"Smoking Allowed:", "No"},          {"Attire:", "Casual"},
      {"Meals:", "Lunch, Dinner"}, {"Services:", "Dine In, Carry Out"}, {"Payment:", "Visa, MC, American Express"}};
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(viewer.RowText(7 + static_cast<int>(i)), FramedRow({{5, fields[i].first}, {23, fields[i].second}}));
  }
  EXPECT_EQ(viewer.RowText(17), FramedRow({{5, "Packet:"}, {23, "ROSA"}}));
  EXPECT_EQ(viewer.RowText(19), FramedRow({{5, "Screens:"}, {23, "1 Ad  2 Menu 1  3 Menu 2  4 Map  5 Host"}}));
  EXPECT_EQ(viewer.RowText(23), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(viewer.RowText(24).substr(0, 9), " Summary ");
  EXPECT_EQ(viewer.RowText(25), " 0 Summary 1 Ad 2 Menu 1 3 Menu 2 4 Map 5 Host  Enter next  B back  Esc quit    ");
  // Colours: the frame bright blue, the name bright white, legends bright
  // cyan, the current page's key yellow on blue, the others white on blue.
  EXPECT_EQ(viewer.At(1, 1).attribute, 0x09);
  EXPECT_EQ(viewer.At(3, 5).attribute, 0x0F);
  EXPECT_EQ(viewer.At(7, 5).attribute, 0x0B);
  EXPECT_EQ(viewer.At(7, 23).attribute, 0x0F);
  EXPECT_EQ(viewer.At(25, 2).attribute, 0x1E);
  EXPECT_EQ(viewer.At(25, 13).attribute, 0x1F);
}

TEST_F(DnrviewTest, Utf8TerminalShowsTheSummaryAndEachScreenAsTheDoorDrawsThem) {
  const std::string packet = packets->Packet("ROSA.dnr");
  auto viewer = Start({packet}, kUtf8Locale, true);
  ExpectRosaSummary(*viewer);
  // The frame's double lines went out as UTF-8 (U+2554, U+2550), not as code page 437 bytes.
  EXPECT_NE(viewer->Output().find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);
  EXPECT_EQ(viewer->Output().find("\xC9\xCD"), std::string::npos);
  for (int index : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(e2e::kScreenNames[index]);
    Press(*viewer, std::string(1, static_cast<char>('1' + index)));
    ExpectDoorRendering(*viewer, index);
  }
  Press(*viewer, "0");
  ExpectRosaSummary(*viewer);
  viewer->Send("q");
  EXPECT_EQ(viewer->WaitForExit(), 0);
  // The pages were drawn on the alternate screen; the user's own screen is
  // put back, in grey on black, with its cursor shown.
  EXPECT_TRUE(viewer->Output().starts_with("\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J"));
  EXPECT_TRUE(viewer->Output().ends_with("\x1b[0m\x1b[?25h\x1b[?1049l"));
  EXPECT_TRUE(viewer->LineInCanonicalMode());
}

struct Cp437Case {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> options;
};

TEST_F(DnrviewTest, BbsTerminalGetsCodePage437AndPagesWithEnterAndSpace) {
  const Cp437Case cases[] = {
      // With no locale the terminal is asked: a BBS terminal shows the
      // probe's two bytes as two characters.
      {"no locale, a BBS terminal", kNoLocale, {}},
      {"a locale of another character set", {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.ISO-8859-1"}, {}},
      {"--cp437 over a UTF-8 locale", kUtf8Locale, {"--cp437"}},
  };
  const std::string packet = packets->Packet("ROSA.dnr");
  for (const Cp437Case& run : cases) {
    SCOPED_TRACE(run.name);
    std::vector<std::string> arguments = run.options;
    arguments.push_back(packet);
    auto viewer = Start(arguments, run.environment, false, true);
    ExpectRosaSummary(*viewer);
    EXPECT_NE(viewer->Output().find("\xC9\xCD\xCD"), std::string::npos);
    EXPECT_EQ(viewer->Output().find("\xE2\x95"), std::string::npos);
    EXPECT_EQ(viewer->RowText(24), " Summary" + std::string(72, ' '));  // a terminal that answered: no hint
    for (int index : {0, 1, 2, 3, 4}) {
      Press(*viewer, index % 2 == 0 ? "\r" : " ");
      ExpectDoorRendering(*viewer, index);
    }
    // Enter on the last screen stays there (B then goes back from it); Esc alone quits.
    viewer->Send("\r");
    Press(*viewer, "b");
    ExpectDoorRendering(*viewer, 3);
    viewer->Send("\x1b");
    EXPECT_EQ(viewer->WaitForExit(), 0);
  }
}

TEST_F(DnrviewTest, WithNoLocaleTheTerminalIsAskedWhichCharactersItShows) {
  // A UTF-8 terminal shows the probe's two bytes as one character.
  auto utf8 = Start({packets->Packet("ROSA.dnr")}, kNoLocale, true, true);
  ExpectRosaSummary(*utf8);
  EXPECT_NE(utf8->Output().find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);
  // The door's probe: the character, the positions asked, the character
  // erased (the terminal's own output processing turns its LF into CR LF).
  EXPECT_NE(utf8->Output().find("\r\xc3\xa4\x1b[6n\r\n\x1b[6n \f\x1b[6n\r  \r"), std::string::npos);
  utf8->Send("q");
  EXPECT_EQ(utf8->WaitForExit(), 0);
  // A terminal that does not answer gets code page 437, and the hint.
  auto silent = Start({packets->Packet("ROSA.dnr")}, kNoLocale, false, false);
  ExpectRosaSummary(*silent);
  EXPECT_EQ(silent->RowText(24), " Summary" + std::string(39, ' ') + "wrong characters? dnrview --utf8 ");
  silent->Send("q");
  EXPECT_EQ(silent->WaitForExit(), 0);
  EXPECT_TRUE(silent->Output().ends_with(
      "\x1b[?1049ldnrview: the terminal did not say which characters it shows; it got code page 437. If the screens "
      "looked wrong, run dnrview --utf8.\r\n"));
}

TEST_F(DnrviewTest, Utf8OptionOverridesALocaleWithoutUtf8) {
  auto viewer = Start({"--utf8", packets->Packet("ROSA.dnr")}, {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.ISO-8859-1"}, true);
  ExpectRosaSummary(*viewer);
  EXPECT_NE(viewer->Output().find("\xE2\x95\x94"), std::string::npos);
  viewer->Send("Q");
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

TEST_F(DnrviewTest, AScreenThePacketLacksIsReportedAndTheOthersShow) {
  auto viewer = Start({packets->Packet("NOMAP.dnr", {"map.ans"})}, kUtf8Locale, true);
  EXPECT_EQ(viewer->RowText(19), FramedRow({{5, "Screens:"}, {23, "1 Ad  2 Menu 1  3 Menu 2  4 Map  5 Host"}}));
  EXPECT_EQ(viewer->At(19, 49).attribute, 0x08);  // "4 Map" in dark grey
  EXPECT_EQ(viewer->RowText(20), FramedRow({{5, "Not in packet:"}, {23, "map.ans"}}));
  Press(*viewer, "4");
  const std::string note = "This packet has no Map File (map.ans).";
  EXPECT_EQ(viewer->RowText(11), std::string(21, ' ') + note + std::string(21, ' '));
  for (int row = 1; row <= 23; ++row) {
    if (row != 11) {
      EXPECT_EQ(viewer->RowText(row), std::string(80, ' ')) << row;
    }
  }
  Press(*viewer, "5");
  ExpectDoorRendering(*viewer, 4);
  viewer->Send("\x03");  // Ctrl-C quits as Q does
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

TEST_F(DnrviewTest, APacketWithoutTempDatSaysSoAndShowsItsScreens) {
  // The sysop's own packet, as the guide tool packs it: screens only.
  auto viewer = Start({packets->Door() + "/packet/ROSA.dnr"}, kUtf8Locale, true);
  EXPECT_EQ(viewer->RowText(3), FramedRow({{5, "This packet holds no temp.dat: no restaurant details to show."}}));
  Press(*viewer, "1");
  ExpectDoorRendering(*viewer, 0);
  viewer->Send("q");
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

TEST_F(DnrviewTest, AScreenThatDoesNotClearIsShownOverTheDoorsMainScreen) {
  // The door sends key 5's host page over its main screen with the panel:
  // "ok" and a line end land behind the panel's last word.
  const std::string packet = packets->Path("OVER.dnr");
  WriteFile(packet,
            *tools::BuildZip(
                {tools::ZipMember{"temp.dat", packets->Summary(), 0}, tools::ZipMember{"host.ans", "ok\r\n", 0}}, 0));
  auto viewer = Start({packet}, kUtf8Locale, true);
  Press(*viewer, "5");
  EXPECT_EQ(viewer->RowText(20).substr(0, 79),
            "\xB3 Cuisine: Italian        Smoking: No            \xB3 Visa  MC  American Expressok");
  EXPECT_EQ(viewer->At(20, 78).attribute, 0x0F);  // in the panel's white
  EXPECT_EQ(viewer->RowText(1).substr(22, 39),
            "\xC4\xC4\xC4\xC4\xC4\xC4 Dinoro                    \xC4\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(viewer->RowText(5).substr(2, 42), "Current Restaurant:  Mama Rosa's Trattoria");
  viewer->Send("q");
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

TEST_F(DnrviewTest, AShortTempDatIsReported) {
  const std::string packet = packets->Path("SHORT.dnr");
  tools::ZipMember summary{"temp.dat", std::string(100, 'x'), 0};
  tools::ZipMember ad{"RESTAD.ANS", packets->Screen(0), 0};  // names match in any case
  WriteFile(packet, *tools::BuildZip({summary, ad}, 0));
  auto viewer = Start({packet}, kUtf8Locale, true);
  EXPECT_EQ(viewer->RowText(3),
            FramedRow({{5, "temp.dat holds 100 bytes, fewer than 136: no restaurant details to show."}}));
  EXPECT_EQ(viewer->RowText(20), FramedRow({{5, "Not in packet:"}, {23, "menu1.ans, menu2.ans, map.ans, host.ans"}}));
  Press(*viewer, "1");
  ExpectDoorRendering(*viewer, 0);
  viewer->Send("q");
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

struct BadInput {
  const char* name;
  std::string file;  // the packet's bytes; "" for a path that is no file
  int exit_code;
  std::string message;  // behind "dnrview: PATH: "
};

// A zip of one member.
std::string OneMemberZip(const std::string& name, const std::string& bytes) {
  return *tools::BuildZip({tools::ZipMember{name, bytes, 0}}, 0);
}

// A zip whose screen's data no longer matches its checksum.
std::string DamagedZip() {
  std::string zip = OneMemberZip("restad.ans", "\x1b[1;1HThe screen");
  zip[30 + 10 + 3] ^= 0x20;  // a byte of the data, behind the local header and the name
  return zip;
}

TEST_F(DnrviewTest, BadInputGetsItsMessageAndExitCodeAndNothingIsDrawn) {
  const BadInput cases[] = {
      {"missing", "", 3, "cannot be read: No such file or directory"},
      {"not a zip", "Just some text\r\n", 4, "not a restaurant packet (no zip archive)"},
      {"empty", std::string(), 4, "not a restaurant packet (no zip archive)"},
      {"damaged", DamagedZip(), 5, "damaged: member \"restad.ans\" cannot be unpacked"},
      {"member too large", OneMemberZip("menu1.ans", std::string((1 << 20) + 1, 'x')), 6,
       "member \"menu1.ans\" is larger than 1024 KB; no packet screen is that large"},
      {"climbing name", OneMemberZip("../../.profile", "x"), 7,
       "member name \"../../.profile\" is unsafe (a path out of the packet); not shown"},
      {"absolute name", OneMemberZip("/etc/passwd", "x"), 7,
       "member name \"/etc/passwd\" is unsafe (a path out of the packet); not shown"},
      {"drive name", OneMemberZip("C:\\AUTOEXEC.BAT", "x"), 7,
       "member name \"C:\\AUTOEXEC.BAT\" is unsafe (a path out of the packet); not shown"},
      {"hidden climb", OneMemberZip("menus\\..\\..\\map.ans", "x"), 7,
       "member name \"menus\\..\\..\\map.ans\" is unsafe (a path out of the packet); not shown"},
      {"control bytes", OneMemberZip("host\x1b[2J.ans", "x"), 7,
       "member name \"host\\x1B[2J.ans\" is unsafe (a path out of the packet); not shown"},
      {"too large", std::string((16 << 20) + 1, '\0'), 8, "larger than 16 MB; no restaurant packet is"},
  };
  for (const BadInput& input : cases) {
    SCOPED_TRACE(input.name);
    const std::string path = packets->Path(std::string("bad-") + input.name + ".dnr");
    if (std::string(input.name) != "missing") WriteFile(path, input.file);
    DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {path}, kUtf8Locale);
    EXPECT_EQ(viewer.WaitForExit(), input.exit_code);
    EXPECT_EQ(viewer.Output(), "dnrview: " + path + ": " + input.message + "\r\n");
    EXPECT_TRUE(viewer.LineInCanonicalMode());
  }
  for (const e2e::RefusedPacket& packet : e2e::PacketsTheRulesRefuse()) {
    SCOPED_TRACE(packet.label);
    const std::string path = packets->Path("refused.dnr");
    WriteFile(path, packet.bytes);
    DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {path}, kUtf8Locale);
    EXPECT_EQ(viewer.WaitForExit(), packet.exit_code);
    EXPECT_EQ(viewer.Output(), "dnrview: " + path + ": " + packet.message + "\r\n");
  }
  // A directory given as the packet.
  DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {packets->Door()}, kUtf8Locale);
  EXPECT_EQ(viewer.WaitForExit(), 3);
  EXPECT_EQ(viewer.Output(), "dnrview: " + packets->Door() + ": cannot be read: Is a directory\r\n");
}

TEST_F(DnrviewTest, AnOversizedPacketIsRefusedByItsSizeBeforeAByteIsRead) {
  // A sparse gigabyte, and too little memory for the viewer to hold the
  // packet's bound: reading it first would fail for want of memory.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under the memory limit";
#endif
  const std::string path = packets->Path("huge.dnr");
  WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), off_t{1} << 30), 0);
  DoorProcess viewer(DoorProcess::Program{"/bin/sh"}, packets->Path(""),
                     {"-c", std::string("ulimit -v 12000; exec '") + DNRVIEW_PROGRAM + "' '" + path + "'"},
                     kUtf8Locale);
  EXPECT_EQ(viewer.WaitForExit(), 8);
  EXPECT_EQ(viewer.Output(), "dnrview: " + path + ": larger than 16 MB; no restaurant packet is\r\n");
}

TEST_F(DnrviewTest, WrongArgumentsShowTheUsage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--html", "x.dnr"}, {"--colour", "x.dnr"}, {"a.dnr", "b.dnr"}}) {
    DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), arguments, kUtf8Locale);
    EXPECT_EQ(viewer.WaitForExit(), 2) << testing::PrintToString(arguments);
    EXPECT_TRUE(viewer.Output().starts_with("usage: dnrview [--utf8 | --cp437] PACKET.dnr")) << viewer.Output();
  }
  // --help on standard output, exit 0; --version its name and version.
  DoorProcess help(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {"--help"}, kUtf8Locale);
  EXPECT_EQ(help.WaitForExit(), 0);
  EXPECT_TRUE(help.Output().starts_with("usage: dnrview [--utf8 | --cp437] PACKET.dnr")) << help.Output();
  EXPECT_NE(help.Output().find("Esc, Q or Ctrl-C quit."), std::string::npos);
  DoorProcess version(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""), {"--version"}, kUtf8Locale);
  EXPECT_EQ(version.WaitForExit(), 0);
  EXPECT_EQ(version.Output(), "dnrview (Dinoro) " DINORO_VERSION "\r\n");
}

TEST_F(DnrviewTest, HtmlExportWritesOnePageOfThePacketsScreens) {
  const std::string out = packets->Path("rosa.html");
  DoorProcess viewer(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""),
                     {"--html", packets->Packet("ROSA.dnr"), out}, kUtf8Locale);
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(viewer.Output(), "");
  const std::string page = ReadFile(out);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>ROSA.dnr"));
  EXPECT_NE(page.find("Mama Rosa&#39;s Trattoria"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f9 b0\">\xE2\x95\x94\xE2\x95\x90"), std::string::npos);  // the frame, bright blue
  size_t at = 0;
  for (const char* title : {"Summary", "Restaurant Ad", "Menu File 1", "Menu File 2", "Map File", "Host Data File"}) {
    at = page.find(std::string("<h2>") + title + "</h2>", at);
    EXPECT_NE(at, std::string::npos) << title;
  }
  // Each screen's text rows as the door draws them, in order.
  for (int index : {0, 1, 2, 3, 4}) {
    const toolkit::ScreenModel door = e2e::DoorRendering(packets->Screen(index));
    std::string text;
    const char* const titles[] = {"Restaurant Ad", "Menu File 1", "Menu File 2", "Map File", "Host Data File"};
    const size_t start = page.find(std::string("<h2>") + titles[index] + "</h2>");
    const size_t end = page.find("</pre>", start);
    bool in_tag = false;
    for (size_t i = page.find("<pre", start); i < end; ++i) {
      if (page[i] == '<') in_tag = true;
      else if (page[i] == '>') in_tag = false;
      else if (!in_tag) text += page[i];
    }
    std::string expected;
    for (int row = 1; row <= toolkit::kTextWindowRows; ++row) expected += e2e::Utf8Row(door, row) + "\n";
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
      for (size_t found; (found = text.find(entity)) != std::string::npos;) {
        text.replace(found, entity.size(), character);
      }
    }
    EXPECT_EQ(text, expected) << e2e::kScreenNames[index];
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);

  DoorProcess failing(DoorProcess::Program{DNRVIEW_PROGRAM}, packets->Path(""),
                      {"--html", packets->Packet("ROSA.dnr"), packets->Path("no/such/dir/out.html")}, kUtf8Locale);
  EXPECT_EQ(failing.WaitForExit(), 1);
  EXPECT_EQ(failing.Output(),
            "dnrview: cannot write " + packets->Path("no/such/dir/out.html") + ": No such file or directory\r\n");
}

}  // namespace
