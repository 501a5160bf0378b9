// The screen model on its own: cells, cursor clamping, wrapping, scrolling
// inside rows 1-23, the erases and area fill, and the dump formats.
#include "toolkit/screen/screen_model.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace toolkit {
namespace {

const std::string kBlankRow(kScreenColumns, ' ');

// Writes text at the cursor through the writer API.
void Write(ScreenModel& screen, const std::string& text) {
  // The cast keeps bytes above 0x7F as codes 128 to 255 where char is signed.
  for (char character : text) screen.PutCharacter(static_cast<uint8_t>(character));
}

// Puts a recognisable row into each of rows 1-23: "A" row, "B" row, ...
void FillTextWindow(ScreenModel& screen) {
  for (int row = 1; row <= kTextWindowRows; ++row) {
    screen.MoveCursor(row, 1);
    // One column short of the full width, so that no row ends with a wrap pending and column 80
    // stays blank. Row 1 holds 'A' and row 23 holds 'W', which lets a scroll be read off the
    // letters.
    Write(screen, std::string(kScreenColumns - 1, static_cast<char>('A' + row - 1)));
  }
}

// Marks the status line so that a test can see it was left alone.
void MarkStatusLine(ScreenModel& screen) {
  for (int row = kTextWindowRows + 1; row <= kScreenRows; ++row) {
    // SetCell is used because the cursor is clamped to rows 1-23, so writing at the cursor cannot
    // reach these rows. Both the character and the attribute differ from a fresh cell, and a stray
    // blank would show.
    for (int column = 1; column <= kScreenColumns; ++column) screen.SetCell(row, column, Cell{'#', 0x70});
  }
}

// The unit written times over.
std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int count = 0; count < times; ++count) text += unit;
  return text;
}

TEST(ScreenModel, StartsBlankGreyOnBlackWithTheCursorHome) {
  ScreenModel screen;
  EXPECT_EQ(screen.TextDump(), Repeat(kBlankRow + "\n", kScreenRows));
  // Each cell takes two hex digits, so a dumped row is twice as long as its text, plus the line
  // feed.
  EXPECT_EQ(screen.AttributeDump(), Repeat(Repeat("07", kScreenColumns) + "\n", kScreenRows));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.Attribute(), 7);
  EXPECT_FALSE(screen.WrapPending());
}

TEST(ScreenModel, DumpsShowCharactersAsStoredAndAttributesAsUpperCaseHex) {
  ScreenModel screen;
  screen.SetAttribute(0x1F);
  Write(screen, "Hi");
  // 0xC4 checks that a high byte comes out as that single byte, not converted to another encoding,
  // and 0xAB that hex letters are upper case.
  screen.SetCell(25, 80, Cell{0xC4, 0xAB});
  EXPECT_EQ(screen.RowText(1), "Hi" + std::string(78, ' '));
  EXPECT_EQ(screen.AttributeDump(1, 1), "1F1F" + Repeat("07", 78) + "\n");
  EXPECT_EQ(screen.AttributeDump(25, 25), Repeat("07", 79) + "AB\n");
  EXPECT_EQ(screen.TextDump(25, 25), std::string(79, ' ') + "\xC4\n");
  EXPECT_EQ(screen.TextDump(1, 2), screen.RowText(1) + "\n" + kBlankRow + "\n");
  // Ranges are clamped to the screen; a row outside it reads as blanks.
  EXPECT_EQ(screen.TextDump(-3, 99), screen.TextDump());
  // A range whose first row lies after its last is empty; the two are not swapped.
  EXPECT_EQ(screen.TextDump(3, 2), "");
  EXPECT_EQ(screen.RowText(0), kBlankRow);
  EXPECT_EQ(screen.RowText(26), kBlankRow);
  // Reading outside the screen gives a default cell, the same as one never written, so callers
  // need no range check of their own.
  EXPECT_EQ(screen.At(0, 1), Cell{});
  EXPECT_EQ(screen.At(1, 81), Cell{});
}

TEST(ScreenModel, SetCellReachesTheStatusLineAndIgnoresPositionsOutsideTheScreen) {
  ScreenModel screen;
  screen.SetCell(24, 1, Cell{'S', 0x30});
  screen.SetCell(25, 80, Cell{'T', 0x30});
  // The first four positions lie one step past each edge, and the last pair would overflow a cell
  // index worked out before the range check.
  for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {INT_MIN, INT_MAX}}) {
    screen.SetCell(row, column, Cell{'X', 0x4F});
  }
  EXPECT_EQ(screen.At(24, 1), (Cell{'S', 0x30}));
  EXPECT_EQ(screen.At(25, 80), (Cell{'T', 0x30}));
  // The whole screen is searched because a missing column check would not lose the character but
  // move it: column 81 of row 1, counted straight through, is column 1 of row 2.
  EXPECT_EQ(screen.TextDump().find('X'), std::string::npos);
}

TEST(ScreenModel, CursorMovesClampToTheTextWindow) {
  struct Case {
    const char* name;
    int row, column;          // MoveCursor, then
    int by_rows, by_columns;  // MoveCursorBy
    int expected_row, expected_column;
  };
  const Case cases[] = {
      {"inside", 5, 10, 0, 0, 5, 10},
      {"zero", 0, 0, 0, 0, 1, 1},
      {"negative", -7, -1, 0, 0, 1, 1},
      {"status line row", 24, 1, 0, 0, 23, 1},
      {"beyond", 26, 81, 0, 0, 23, 80},
      {"huge", INT_MAX, INT_MAX, 0, 0, 23, 80},
      {"relative inside", 10, 10, -3, 4, 7, 14},
      {"relative past the top left", 2, 2, -5, -5, 1, 1},
      {"relative past the bottom right", 22, 79, 5, 5, 23, 80},
      {"relative huge", 10, 10, INT_MAX, INT_MIN, 23, 1},
      {"relative hugely negative", 10, 10, INT_MIN, INT_MAX, 1, 80},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.MoveCursor(c.row, c.column);
    // Every case makes both moves; the absolute ones add 0,0, which must change nothing. In the
    // huge cases 10 + INT_MAX does not fit an int, so the sum has to be clamped without
    // overflowing.
    screen.MoveCursorBy(c.by_rows, c.by_columns);
    EXPECT_EQ(screen.CursorRow(), c.expected_row) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.expected_column) << c.name;
  }
}

TEST(ScreenModel, TheLastColumnWrapsOnlyWhenTheNextCharacterComes) {
  ScreenModel screen;
  screen.MoveCursor(1, 79);
  // 'a' goes to column 79 and 'b' to column 80, where the cursor stays with the wrap only noted.
  // The 'c' that follows carries it out: it lands on row 2, column 1, and leaves the cursor in
  // column 2.
  Write(screen, "ab");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_TRUE(screen.WrapPending());
  Write(screen, "c");
  // substr counts from 0, so 78 is screen column 79.
  EXPECT_EQ(screen.RowText(1).substr(78), "ab");
  EXPECT_EQ(screen.RowText(2).substr(0, 2), "c ");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 2);
}

TEST(ScreenModel, AMoveOrEraseCancelsThePendingWrap) {
  struct Case {
    const char* name;
    void (*operation)(ScreenModel&);
    // A wrap left pending by mistake would put the next character at the start of the following
    // row. After the line feed, for instance, 'y' belongs at 6,80 and not at 7,1.
    int expected_row, expected_column;  // where the next character lands
  };
  const Case cases[] = {
      {"carriage return", [](ScreenModel& s) { s.CarriageReturn(); }, 5, 1},
      {"line feed", [](ScreenModel& s) { s.LineFeed(); }, 6, 80},
      {"backspace", [](ScreenModel& s) { s.Backspace(); }, 5, 79},
      {"tab", [](ScreenModel& s) { s.Tab(); }, 5, 80},
      {"move", [](ScreenModel& s) { s.MoveCursorBy(0, 0); }, 5, 80},
      {"erase to end of line", [](ScreenModel& s) { s.ClearToEndOfLine(); }, 5, 80},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.MoveCursor(5, 80);
    // Column 80 is filled to set the wrap pending before each operation. Backspace then counts
    // from column 80 itself, so 'y' lands in column 79.
    Write(screen, "x");
    c.operation(screen);
    EXPECT_FALSE(screen.WrapPending()) << c.name;
    Write(screen, "y");
    EXPECT_EQ(screen.At(c.expected_row, c.expected_column).character, 'y') << c.name;
  }
}

TEST(ScreenModel, AFullRow23ScrollsOnlyWithTheNextCharacter) {
  ScreenModel screen;
  MarkStatusLine(screen);
  FillTextWindow(screen);
  screen.MoveCursor(23, 1);
  // Exactly 80 characters fill row 23 without a scroll, so 'A' is still on top. A full bottom row
  // can thus be shown without losing row 1.
  Write(screen, std::string(80, 'z'));
  EXPECT_EQ(screen.RowText(1), std::string(79, 'A') + " ");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 80);
  // The wrap carried out here scrolls first: 'A' is lost, the row of 'z' moves up to row 22, and
  // the character starts a blank row 23.
  Write(screen, "!");
  EXPECT_EQ(screen.RowText(1), std::string(79, 'B') + " ");
  EXPECT_EQ(screen.RowText(22), std::string(80, 'z'));
  EXPECT_EQ(screen.RowText(23), "!" + std::string(79, ' '));
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(25), std::string(80, '#'));
}

TEST(ScreenModel, ALineFeedOnRow23ScrollsTheTextWindowAndBlanksItsLastRowInTheCurrentAttribute) {
  ScreenModel screen;
  MarkStatusLine(screen);
  FillTextWindow(screen);
  screen.MoveCursor(23, 12);
  // Set after the rows are filled, so that 0x1E can only come from the row the scroll blanks.
  screen.SetAttribute(0x1E);
  screen.LineFeed();
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 12);
  for (int row = 1; row <= 22; ++row) {
    // Every row now shows the letter of the row below it: row 1 has 'B' and row 22 has 'W'.
    EXPECT_EQ(screen.RowText(row), std::string(79, static_cast<char>('A' + row)) + " ") << row;
  }
  EXPECT_EQ(screen.RowText(23), kBlankRow);
  EXPECT_EQ(screen.AttributeDump(23, 23), Repeat("1E", kScreenColumns) + "\n");
  EXPECT_EQ(screen.TextDump(24, 25), std::string(80, '#') + "\n" + std::string(80, '#') + "\n");
  // The attribute is checked too, since the text alone would not show a status line recoloured by
  // the scroll.
  EXPECT_EQ(screen.At(24, 1).attribute, 0x70);
  // A line feed above the bottom row only moves down, in the same column.
  screen.MoveCursor(3, 12);
  screen.LineFeed();
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_EQ(screen.RowText(1), std::string(79, 'B') + " ");
}

TEST(ScreenModel, BackspaceAndTabStayOnTheRow) {
  struct Case {
    const char* name;
    int column;
    bool tab;
    int expected_column;
  };
  const Case cases[] = {
      {"tab from 1", 1, true, 9},        {"tab from 8", 8, true, 9},        {"tab from 9", 9, true, 17},
      {"tab from 73", 73, true, 80},     {"tab from 79", 79, true, 80},     {"tab from 80", 80, true, 80},
      {"backspace from 5", 5, false, 4}, {"backspace from 1", 1, false, 1},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.MoveCursor(4, c.column);
    // Tab stops are columns 9, 17 and so on up to 73. The next would be 81, so from 73 onwards a
    // tab stops at column 80 and does not wrap.
    c.tab ? screen.Tab() : screen.Backspace();
    EXPECT_EQ(screen.CursorRow(), 4) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.expected_column) << c.name;
  }
  // Backspace erases nothing: "\b \b" does the erasing itself.
  ScreenModel screen;
  Write(screen, "ab");
  screen.Backspace();
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "ab");
}

TEST(ScreenModel, ErasesBlankTheirPartInTheCurrentAttributeAndKeepTheStatusLine) {
  struct Case {
    const char* name;
    void (*erase)(ScreenModel&);
    // The cell under the cursor belongs to the erased part in both directions. With the cursor in
    // column 4, erasing to the end keeps "CCC", and erasing to the start blanks four columns and
    // keeps "CCCC" of the eight.
    std::string row_2, row_3, row_4;  // the first 8 columns after the erase
    // Only clearing the text window sends the cursor home; the other erases leave it at 3,4.
    int expected_row, expected_column;
  };
  const Case cases[] = {
      {"to end of line", [](ScreenModel& s) { s.ClearToEndOfLine(); }, "BBBBBBBB", "CCC     ", "DDDDDDDD", 3, 4},
      {"to start of line", [](ScreenModel& s) { s.ClearToStartOfLine(); }, "BBBBBBBB", "    CCCC", "DDDDDDDD", 3, 4},
      {"line", [](ScreenModel& s) { s.ClearLine(); }, "BBBBBBBB", "        ", "DDDDDDDD", 3, 4},
      {"to end of screen", [](ScreenModel& s) { s.ClearToEndOfScreen(); }, "BBBBBBBB", "CCC     ", "        ", 3, 4},
      {"to start of screen", [](ScreenModel& s) { s.ClearToStartOfScreen(); }, "        ", "    CCCC", "DDDDDDDD", 3,
       4},
      {"text window", [](ScreenModel& s) { s.ClearTextWindow(); }, "        ", "        ", "        ", 1, 1},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    MarkStatusLine(screen);
    FillTextWindow(screen);
    screen.MoveCursor(3, 4);
    screen.SetAttribute(0x40);
    c.erase(screen);
    EXPECT_EQ(screen.RowText(2).substr(0, 8), c.row_2) << c.name;
    EXPECT_EQ(screen.RowText(3).substr(0, 8), c.row_3) << c.name;
    EXPECT_EQ(screen.RowText(4).substr(0, 8), c.row_4) << c.name;
    EXPECT_EQ(screen.CursorRow(), c.expected_row) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.expected_column) << c.name;
    EXPECT_EQ(screen.RowText(24), std::string(80, '#')) << c.name;
    EXPECT_EQ(screen.RowText(25), std::string(80, '#')) << c.name;
    // Erased cells take the attribute in force; untouched ones keep theirs.
    for (int row = 2; row <= 4; ++row) {
      for (int column = 1; column <= 8; ++column) {
        Cell cell = screen.At(row, column);
        // Letters fill columns 1 to 79 before the erase, so a space among the first eight can only
        // be an erased cell. That lets one check cover both kinds.
        EXPECT_EQ(cell.attribute, cell.character == ' ' ? 0x40 : 0x07) << c.name << " " << row << "," << column;
      }
    }
  }
}

TEST(ScreenModel, AreaFillStartsAtTheCursorIsCutAtTheTextWindowAndLeavesTheCursor) {
  ScreenModel screen;
  MarkStatusLine(screen);
  screen.MoveCursor(21, 77);
  // From 21,77 only rows 21-23 and columns 77-80 are left, so the 200 by 200 area is cut to three
  // rows of four cells.
  screen.FillArea('*', 0x2A, 200, 200);
  EXPECT_EQ(screen.CursorRow(), 21);
  EXPECT_EQ(screen.CursorColumn(), 77);
  // The attribute passed to the fill is for its cells only and does not become the current one.
  EXPECT_EQ(screen.Attribute(), 7);
  for (int row = 20; row <= 23; ++row) {
    // Offset 74 is column 75, so each filled row shows two blanks and then the four stars.
    EXPECT_EQ(screen.RowText(row).substr(74), row < 21 ? "      " : "  ****") << row;
  }
  EXPECT_EQ(screen.At(22, 77), (Cell{'*', 0x2A}));
  EXPECT_EQ(screen.At(22, 76), Cell{});
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));

  ScreenModel small;
  small.MoveCursor(2, 3);
  // A fill with spaces changes nothing in the text, so the attributes are compared. The area
  // covers rows 2-3 and columns 3-5; twelve hex digits show columns 1 to 6, with an untouched cell
  // on each side of it.
  small.FillArea(' ', 0x1B, 2, 3);
  EXPECT_EQ(small.AttributeDump(1, 4).substr(0, 12), "070707070707");
  EXPECT_EQ(small.AttributeDump(2, 2).substr(0, 12), "07071B1B1B07");
  EXPECT_EQ(small.AttributeDump(3, 3).substr(0, 12), "07071B1B1B07");
  EXPECT_EQ(small.AttributeDump(4, 4).substr(0, 12), "070707070707");

  // A zero or negative size on either side fills nothing, even when the other side is as large as
  // an int allows.
  for (auto [rows, columns] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {INT_MIN, INT_MAX}}) {
    ScreenModel untouched;
    untouched.FillArea('*', 0x2A, rows, columns);
    EXPECT_EQ(untouched.TextDump(), ScreenModel().TextDump()) << rows << "x" << columns;
  }
}

TEST(ScreenModel, SaveAndRestoreCursor) {
  ScreenModel screen;
  // Restoring before anything was saved goes to the home position.
  screen.RestoreCursor();
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.MoveCursor(7, 33);
  screen.SaveCursor();
  // Moves made after the save must not change the saved position.
  screen.MoveCursor(20, 2);
  screen.RestoreCursor();
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorColumn(), 33);
}

}  // namespace
}  // namespace toolkit
