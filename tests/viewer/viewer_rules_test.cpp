// The offline viewer's pure parts: the packet read in memory, the keys, the
// locale's choice of encoding, the bytes a page sends to a terminal, the
// screens drawn over the door's main screen as the door draws them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/packet_summary.hpp"
#include "toolkit/screen/key_decoder.hpp"
#include "tools/screen_pictures.hpp"
#include "tools/zip_writer.hpp"
#include "viewer/packet_archive.hpp"
#include "viewer/packet_contents.hpp"
#include "viewer/terminal_render.hpp"
#include "viewer/viewer_pages.hpp"

namespace {

using viewer::PacketProblem;

TEST(ViewerRules, MemberSlotsMatchNamesInAnyCase) {
  EXPECT_EQ(viewer::MemberSlot("temp.dat"), 0);
  EXPECT_EQ(viewer::MemberSlot("RESTAD.ANS"), 1);
  EXPECT_EQ(viewer::MemberSlot("Menu2.Ans"), 3);
  EXPECT_EQ(viewer::MemberSlot("host.ans"), 5);
  EXPECT_EQ(viewer::MemberSlot("sub/host.ans"), -1);
  EXPECT_EQ(viewer::MemberSlot("host.ansi"), -1);
}

TEST(ViewerRules, EachProblemHasItsExitCode) {
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNone), 0);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNotAZip), 4);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kDamaged), 5);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kMemberTooLarge), 6);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kUnsafeName), 7);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kPacketTooLarge), 8);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kReservedName), 9);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kNotPlainFile), 10);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kTooManyMembers), 11);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kTooMuchToUnpack), 12);
  EXPECT_EQ(viewer::ExitCodeOf(PacketProblem::kSharedData), 13);
}

TEST(ViewerRules, AnArchiveIsCheckedMemberByMemberInMemory) {
  viewer::PacketContents contents;
  std::string member;
  const std::string good =
      *tools::BuildZip({{"temp.dat", std::string(136, 'x'), 0}, {"MAP.ANS", "map", 0}, {"notes.txt", "n", 0}}, 0);
  EXPECT_EQ(viewer::ReadPacketArchive(good, contents, member), PacketProblem::kNone);
  EXPECT_EQ(contents.summary, std::string(136, 'x'));
  EXPECT_EQ(contents.screens[3], "map");
  EXPECT_FALSE(contents.screens[0].has_value());
  // A bad member after good ones still refuses the packet, and names the member.
  const std::string bad = *tools::BuildZip({{"restad.ans", "ad", 0}, {"../evil", "x", 0}}, 0);
  EXPECT_EQ(viewer::ReadPacketArchive(bad, contents, member), PacketProblem::kUnsafeName);
  EXPECT_EQ(member, "../evil");
  // Cut short: the directory at the archive's end is missing.
  EXPECT_EQ(viewer::ReadPacketArchive(good.substr(0, good.size() / 2), contents, member), PacketProblem::kNotAZip);
}

TEST(ViewerKeys, DigitsCursorKeysAndQuitting) {
  struct Step {
    int from;
    int key;
    int to;
  };
  const Step steps[] = {
      {0, '3', 3},
      {4, '0', 0},
      {3, '6', 3},
      // The next page, staying on the last one.
      {0, '\r', 1},
      {2, ' ', 3},
      {1, toolkit::kKeyRight, 2},
      {1, toolkit::kKeyDown, 2},
      {4, toolkit::kKeyPageDown, 5},
      {5, '\r', 5},
      {5, '\n', 5},
      {5, toolkit::kKeyPageDown, 5},
      // The previous page, staying on the summary.
      {3, 'b', 2},
      {3, 'B', 2},
      {2, '\b', 1},
      {2, 0x7F, 1},
      {1, toolkit::kKeyLeft, 0},
      {4, toolkit::kKeyUp, 3},
      {5, toolkit::kKeyPageUp, 4},
      {0, toolkit::kKeyPageUp, 0},
      {0, 'b', 0},
      {3, toolkit::kKeyHome, 0},
      {1, toolkit::kKeyEnd, 5},
      // Quitting.
      {3, 'q', viewer::kQuit},
      {3, 'Q', viewer::kQuit},
      {3, 3, viewer::kQuit},     // Ctrl-C
      {3, 0x1B, viewer::kQuit},  // Esc, which the key decoder gives alone
      {2, toolkit::kKeyF1, 2},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(viewer::NextPage(step.from, step.key), step.to) << step.from << " key " << step.key;
  }
}

TEST(ViewerTerminal, TheFirstSetLocaleVariableChoosesTheEncoding) {
  using viewer::TerminalEncoding;
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "en_US.UTF-8"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "C.utf8"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale("", "de_DE.UTF-8", "C"), TerminalEncoding::kUtf8);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, "en_US.ISO-8859-1"), TerminalEncoding::kCp437);
  // No locale, or the C and POSIX ones, say nothing of the terminal: it is asked.
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, nullptr, nullptr), std::nullopt);
  EXPECT_EQ(viewer::EncodingForLocale("", "", ""), std::nullopt);
  EXPECT_EQ(viewer::EncodingForLocale("C", nullptr, "en_US.UTF-8"), std::nullopt);
  EXPECT_EQ(viewer::EncodingForLocale(nullptr, "POSIX", nullptr), std::nullopt);
}

TEST(ViewerTerminal, ControlGlyphsGoOutAsTheBbsTerminalShowsThemOrBlank) {
  toolkit::ScreenModel screen;
  const uint8_t bytes[] = {0x03, 0x1B, 0x0E, 0x16, 0x7F, 0xDB};
  for (int i = 0; i < 6; ++i) screen.SetCell(1, i + 1, toolkit::Cell{bytes[i], 7});
  const std::string cp437 = viewer::RenderScreen(screen, viewer::TerminalEncoding::kCp437);
  // Row 1: the heart and the block as they are; escape, shift out, the AVATAR lead-in and DEL as blanks.
  EXPECT_NE(cp437.find("\x1b[1;1H\x03    \xDB"), std::string::npos);
  const std::string utf8 = viewer::RenderScreen(screen, viewer::TerminalEncoding::kUtf8);
  // In UTF-8 every cell shows its glyph: heart, left arrow, notes, bar, house, block.
  const std::string glyphs = "\xE2\x99\xA5\xE2\x86\x90\xE2\x99\xAB\xE2\x96\xAC\xE2\x8C\x82\xE2\x96\x88";
  EXPECT_NE(utf8.find("\x1b[1;1H" + glyphs), std::string::npos);
}

TEST(ViewerTerminal, APageIsPlacedOnALargerTerminalWithItsRowsOnly) {
  toolkit::ScreenModel screen;
  for (int row = 1; row <= toolkit::kScreenRows; ++row) screen.SetCell(row, 1, toolkit::Cell{'a', 7});
  // 24 rows from (9, 21): the page in the middle of 120 x 40.
  const std::string out = viewer::RenderScreen(screen, viewer::TerminalEncoding::kUtf8, 24, 9, 21);
  EXPECT_TRUE(out.starts_with("\x1b[?25l\x1b[0m\x1b[9;21Ha" + std::string(79, ' ') + "\x1b[10;21Ha"));
  EXPECT_NE(out.find("\x1b[32;21Ha"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[33;"), std::string::npos);
}

// Rows 1-23 of the page, character and colour, against the door's.
void ExpectTheDoorsScreen(const toolkit::ScreenModel& page, const toolkit::ScreenModel& door) {
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    EXPECT_EQ(page.RowText(row), door.RowText(row)) << "row " << row;
    EXPECT_EQ(page.AttributeDump(row, row), door.AttributeDump(row, row)) << "row " << row;
  }
}

TEST(ViewerPages, AScreenIsDrawnOverTheDoorsMainScreenAndPanelAsTheDoorShowsIt) {
  data::RestaurantRecord record;
  std::strcpy(record.Name, "Mama Rosa's Trattoria");
  std::memcpy(record.PhoneNumber, "3125550142", 10);
  record.FoodType = 1;
  record.PriceRange = 4;
  record.Reservations = 1;
  record.MealFlags = data::MealLunch | data::MealDinner;
  record.PaymentFlags = data::PaymentVisa | data::PaymentAmericanExpress;
  const data::PacketSummary summary = data::BuildPacketSummary(record);
  viewer::PacketContents contents;
  contents.summary = std::string(summary.begin(), summary.end());
  // A host page that neither clears the screen nor places the cursor: in
  // the door its text follows the panel's last word.
  contents.screens[4] = "ok\r\n";
  const toolkit::ScreenModel page = viewer::DrawPage(contents, 5);
  toolkit::ScreenModel door = tools::ScreenFileOver(tools::MainScreen(&record, 13), "ok\r\n");
  // The viewer leaves the door's restaurant count blank: a packet does not hold it.
  EXPECT_EQ(door.RowText(4).substr(43, 2), "13");
  for (int column : {44, 45}) door.SetCell(4, column, door.At(4, 46));
  ExpectTheDoorsScreen(page, door);
  EXPECT_EQ(page.RowText(20).substr(61, 18), "American Expressok");
  EXPECT_EQ(page.RowText(5).substr(2, 42), "Current Restaurant:  Mama Rosa's Trattoria");
  // A packet without temp.dat: the main screen without a panel behind.
  contents.summary.reset();
  toolkit::ScreenModel plain = tools::ScreenFileOver(tools::MainScreen(nullptr, 13), "ok\r\n");
  for (int column : {44, 45}) plain.SetCell(4, column, plain.At(4, 46));
  ExpectTheDoorsScreen(viewer::DrawPage(contents, 5), plain);
  // A screen that clears first shows nothing of the main screen.
  contents.screens[0] = "\x1b[2J\x1b[1;1HAd";
  EXPECT_EQ(viewer::DrawPage(contents, 1).RowText(1), "Ad" + std::string(78, ' '));
  EXPECT_EQ(viewer::DrawPage(contents, 1).RowText(22), std::string(80, ' '));
  // A SAUCE record at the file's end is no part of the picture: the door leaves it out.
  contents.screens[0] = "\x1b[2J\x1b[1;1HAd\x1aSAUCE00" + std::string(121, 'x');
  EXPECT_EQ(viewer::DrawPage(contents, 1).TextDump(1, 2),
            "Ad" + std::string(78, ' ') + "\n" + std::string(80, ' ') + "\n");
}

}  // namespace
