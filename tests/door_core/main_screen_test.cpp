// The main screen as LocalScreen shows it (text and colours), the exact ANSI
// bytes of its first steps, and the banner and status-line texts.
#include <gtest/gtest.h>

#include <string>

#include "data/restaurant_table.hpp"
#include "door_core/door_notice.hpp"
#include "door_core/main_screen.hpp"
#include "tests/support/readable_screen.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using test_support::Mode;
using test_support::ToolkitSession;

// Rows 1 to 22 of the main screen with 0 restaurants, each 80 columns, line
// characters shown as ASCII.
const char* const kMainScreenRows[22] = {
    "                      ------ Dinoro                    ------                   ",
    "                                                                                ",
    "+- Current Information -------------------------------------------------------+ ",
    "| Number of Restaurants in BBS Data File:  0                                  | ",
    "| Current Restaurant:                                                         | ",
    "| Restaurant Phone Number:                                                    | ",
    "+-----------------------------------------------------------------------------+ ",
    "   +- Menu Commands ---------------------+                                      ",
    "   |(R)edraw Screen                      |        +- View Current: ----+        ",
    "   |(C)hoose Restaurant Preferences      |        |(1)Restaurant Ad    |        ",
    "   |(L)ist Restaurants that match        |        |(2)Menu File 1      |        ",
    "   |(D)ownload Current Packet            |        |(3)Menu File 2      |        ",
    "   |(M)ake Long Distance Request         |        |(4)Map File         |        ",
    "   |(O)Download Offline Packet Viewer    |        |(5)Host Data File   |        ",
    "   |(Q)uit - Exit                        |        +--------------------+        ",
    "   +-------------------------------------+               [H] Help               ",
    "+- Current Restaurant Stats --------------------------------------------------+ ",
    "| Reservations:           Price Range:           | Breakfast   Lunch   Dinner | ",
    "| Dress:                  Seating Size:          |Dine in  Carry out  Delivery| ",
    "| Cuisine:                Smoking:               | Visa  MC  American Express | ",
    "+-----------------------------------------------------------------------------+ ",
    "  Dinoro  Your guide to dining out  -  Release 0896                             ",
};

// What the caller sees of each cell's colour: a blank shows only its
// background, any other character its whole attribute. A clear blanks the
// screen in the colour in effect, so blanks may differ in foreground alone.
std::string VisibleColours(const toolkit::ScreenModel& screen) {
  std::string out;
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      toolkit::Cell cell = screen.At(row, column);
      // The mask 0x70 keeps the three background bits. A blank on the red banner, 0x4F, counts as
      // 0x40, while a letter there keeps the full 0x4F.
      out += static_cast<char>(cell.character == ' ' ? (cell.attribute & 0x70) : cell.attribute);
    }
  }
  return out;
}

// Sets the restaurant count to 0 before and after each test. Row 4 shows that count, and being
// global it would otherwise carry over from the test that draws 99.
class MainScreenTest : public ToolkitSession {
 protected:
  void SetUp() override {
    ToolkitSession::SetUp();
    data::RestaurantCount = 0;
  }
  void TearDown() override {
    data::RestaurantCount = 0;
    ToolkitSession::TearDown();
  }
  uint8_t AttributeAt(int row, int column) const { return Screen().At(row, column).attribute; }
};

TEST_F(MainScreenTest, TextAsTheLocalScreenShowsIt) {
  for (Mode mode : {Mode::kAnsi, Mode::kAvatar}) {
    // Each mode gets a session of its own, so the second drawing cannot pass on what the first
    // left on the screen.
    StartSession(mode);
    door::DrawMainScreen();
    for (int row = 1; row <= 22; ++row) {
      const std::string expected = kMainScreenRows[row - 1];
      // Checks the table above, not the door: a row typed too short or too long is reported as
      // such and not as a drawing fault.
      ASSERT_EQ(expected.size(), 80u) << "row " << row;
      EXPECT_EQ(test_support::ReadableRow(Screen().RowText(row)), expected)
          << "row " << row << (mode == Mode::kAvatar ? " (AVATAR)" : "");
    }
    // The drawing stays clear of row 23, where the Enter prompt appears.
    EXPECT_EQ(Screen().RowText(23), std::string(80, ' '));
  }
}

// A stretch of one row, both end columns included, that must have a single attribute. The high hex
// digit is the background and the low one the text colour, so 0x4F is bright white on red.
struct AttributeCase {
  const char* place;
  int row;
  int first_column;
  int last_column;
  uint8_t attribute;
};

TEST_F(MainScreenTest, ColoursOfItsParts) {
  door::DrawMainScreen();
  // The title rule comes in two pieces because the name is drawn over it: the rule covers columns
  // 23 to 61, and the name takes 30 to 35 out of the middle. Column 80 of the banner's row is
  // listed to show that the banner stops at 79.
  const AttributeCase cases[] = {
      {"title rule, brown", 1, 23, 29, 0x06},
      {"title rule end, brown", 1, 36, 61, 0x06},
      {"product name, bright cyan", 1, 30, 35, 0x0B},
      {"information box, blue", 3, 1, 2, 0x01},
      {"information box right edge, blue", 5, 79, 79, 0x01},
      {"stats box bottom, blue", 21, 1, 79, 0x01},
      {"menu box bottom, blue", 16, 4, 42, 0x01},
      {"stats divider, blue", 18, 50, 50, 0x01},
      {"stats divider, blue", 20, 50, 50, 0x01},
      {"information title, yellow", 3, 3, 23, 0x0E},
      {"menu title, yellow", 8, 6, 20, 0x0E},
      {"view title, yellow", 9, 53, 67, 0x0E},
      {"stats title, yellow", 17, 3, 28, 0x0E},
      {"count label, grey", 4, 3, 42, 0x07},
      {"restaurant count, white", 4, 44, 44, 0x0F},
      {"item brackets, grey", 9, 5, 5, 0x07},
      {"item text, grey", 9, 7, 19, 0x07},
      {"value labels, grey", 19, 3, 39, 0x07},
      {"menu key R, bright magenta", 9, 6, 6, 0x0D},
      {"menu key Q, bright magenta", 15, 6, 6, 0x0D},
      {"file key 1, bright magenta", 10, 53, 53, 0x0D},
      {"file key 5, bright magenta", 14, 53, 53, 0x0D},
      {"meal legend, dark grey", 18, 52, 77, 0x08},
      {"service legend, dark grey", 19, 51, 78, 0x08},
      {"card legend, dark grey", 20, 52, 77, 0x08},
      {"banner, white on red", 22, 1, 79, 0x4F},
      {"behind the banner, untouched", 22, 80, 80, 0x07},
      {"help hint opening bracket, dark grey", 16, 58, 58, 0x08},
      {"help hint H, bright white", 16, 59, 59, 0x0F},
      {"help hint closing bracket and blank, dark grey", 16, 60, 61, 0x08},
      {"help hint word, bright green", 16, 62, 65, 0x0A},
  };
  for (const AttributeCase& place : cases) {
    // Goes cell by cell, so that a failure names the exact column and not just the part of the
    // screen.
    for (int column = place.first_column; column <= place.last_column; ++column) {
      EXPECT_EQ(AttributeAt(place.row, column), place.attribute)
          << place.place << " at (" << place.row << ", " << column << ")";
    }
  }
  // The drawing leaves the cursor behind the Help hint, in bright green.
  EXPECT_EQ(Screen().CursorRow(), 16);
  // "Help" fills columns 62 to 65, which leaves the cursor at 66.
  EXPECT_EQ(Screen().CursorColumn(), 66);
  // Whatever is sent next builds its colour change on this attribute, so a different last colour
  // here would alter those bytes too.
  EXPECT_EQ(CurrentAttribute, 0x0A);
}

TEST_F(MainScreenTest, FirstStepsAnsiBytes) {
  door::DrawMainScreen();
  const std::string sent = TakeSent();
  // 6 + 27 + 6 = 39 cells from column 23 to column 61. The blanks begin at column 29, and the name
  // is written from column 30 afterwards.
  const std::string rule = std::string(6, '\xC4') + std::string(27, ' ') + std::string(6, '\xC4');
  // A corner, 77 line characters and a corner make 79 columns, so column 80 stays free.
  std::string box = "\x1b[3;1H\xDA" + std::string(77, '\xC4') + "\xBF";
  // The rows between the edges are sent whole, with 77 blanks between the walls, so the box also
  // wipes its inside. Labels therefore have to be drawn after it.
  for (int row = 4; row <= 6; ++row) box += "\x1b[" + std::to_string(row) + ";1H\xB3" + std::string(77, ' ') + "\xB3";
  box += "\x1b[7;1H\xC0" + std::string(77, '\xC4') + "\xD9";
  // No colour was in effect, so the clear sends the form feed alone.
  const std::string expected =
      "\f\x1b[0;33;40m\x1b[1;23H" + rule + "\x1b[1;36m\x1b[1;30HDinoro" + "\x1b[0;34;40m" + box + "\x1b[8;4H\xDA";
  // Compares the beginning alone, up to the first corner of the menu box; the rest of the drawing
  // is covered by the text and colour tests.
  EXPECT_EQ(sent.substr(0, expected.size()), expected);
  // The last steps: the digits in their slots, then the Help hint, whose
  // dark grey follows the bright magenta of the keys.
  const std::string ending = "\x1b[14;53H5\x1b[16;58H\x1b[30m[\x1b[37mH\x1b[30m] \x1b[32mHelp";
  // Without this check a short output would make the subtraction below wrap round, and substr
  // would throw instead of reporting a failure.
  ASSERT_GE(sent.size(), ending.size());
  // The intensity that bright magenta switched on stays in effect, so one colour number is enough
  // for each change: 30 gives dark grey, 37 bright white and 32 bright green.
  EXPECT_EQ(sent.substr(sent.size() - ending.size()), ending);
}

TEST_F(MainScreenTest, CountOfNinetyNineTakesTwoColumns) {
  data::RestaurantCount = 99;
  door::DrawMainScreen();
  // Position 39 is column 40, so the piece starts with the end of "File:" and shows the digits in
  // columns 44 and 45, with blanks after them.
  EXPECT_EQ(Screen().RowText(4).substr(39, 8), "e:  99  ");
  // The second digit is white like the first, so the colour covers the whole number.
  EXPECT_EQ(AttributeAt(4, 45), 0x0F);
}

TEST_F(MainScreenTest, DrawingTwiceGivesTheSameScreenAndBytes) {
  door::DrawMainScreen();
  const std::string first = TakeSent();
  const std::string text = Screen().TextDump();
  // The raw attributes would differ here: the second clear fills the screen in the bright green
  // left by the first drawing, which changes the foreground of blanks that nothing writes over.
  const std::string colours = VisibleColours(Screen());
  door::DrawMainScreen();
  const std::string second = TakeSent();
  EXPECT_EQ(Screen().TextDump(), text);
  EXPECT_EQ(VisibleColours(Screen()), colours);
  // The second clear re-sends the bright green that the first drawing left,
  // reset first; from there on the bytes are the same.
  EXPECT_EQ(second, "\f\x1b[0;1;32;40m" + first.substr(1));
}

TEST(DoorNotice, BannerAndStatusLineWidths) {
  // One more than the width, for the terminator that the comparison as a string relies on.
  char banner[door::kBannerWidth + 1];
  door::BuildBannerText(banner);
  // 51 characters of text and 28 blanks make 79, the columns that the banner covers on row 22.
  EXPECT_EQ(std::string(banner), "  Dinoro  Your guide to dining out  -  Release 0896" + std::string(28, ' '));
  char notice[door::kStatusNoticeWidth + 1];
  door::BuildStatusLineNotice(notice);
  // The status line's text leaves out the name and is padded to its own width: 45 characters and
  // 33 blanks make 78.
  EXPECT_EQ(std::string(notice), "    Your guide to dining out  -  Release 0896" + std::string(33, ' '));
}

}  // namespace
