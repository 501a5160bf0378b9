// LocalScreen: the toolkit's pure 80 x 25 cell model of what the caller sees.
// No I/O and no clock: the interpreters change it only through the writer
// calls below, and the console renderer and the window restore read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace toolkit {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
// Rows 24 and 25 belong to the sysop's status line; text scrolls in rows 1-23.
constexpr int kTextWindowRows = 23;
constexpr uint8_t kBlankAttribute = 7;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kBlankAttribute;
  bool operator==(const Cell&) const = default;
};

// The cursor always stands inside the text window (rows 1-23, columns 1-80).
// Writing the last column leaves the cursor on column 80 with a wrap pending,
// as the callers' terminals do: the next character goes to column 1 of the
// next row (scrolling on row 23), while a cursor move, carriage return, line
// feed, backspace, tab or erase cancels the pending wrap. So a full row 23
// does not scroll the screen until more text follows it.
class ScreenModel {
 public:
  ScreenModel();

  // Reading. Rows and columns are 1-based; out-of-range reads give a blank cell.
  Cell At(int row, int column) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool WrapPending() const { return wrap_pending_; }
  uint8_t Attribute() const { return attribute_; }

  // Writer API. Positions are clamped into the text window (rows 1-23,
  // columns 1-80); nothing is ever written outside the 80 x 25 cells.
  void SetCell(int row, int column, Cell cell);  // any row 1-25 (status line too); outside: ignored
  void PutCharacter(uint8_t character);          // at the cursor in the current attribute, then advance (wrap, scroll)
  void PutCharacters(const uint8_t* characters, size_t count);  // PutCharacter for each, a row's run at a time
  void CarriageReturn();
  void LineFeed();   // next row, scrolling the text window at its bottom
  void Backspace();  // one column left, never past column 1; erases nothing
  void Tab();        // to the next tab stop (every 8 columns), at most column 80
  void MoveCursor(int row, int column);
  void MoveCursorBy(int rows, int columns);
  void SaveCursor();
  void RestoreCursor();  // back to the saved place (home when none was saved)
  void SetAttribute(uint8_t attribute);
  void ClearTextWindow();       // blanks rows 1-23 in the current attribute, cursor home
  void ClearToEndOfLine();      // from the cursor, current attribute
  void ClearToEndOfScreen();    // from the cursor through row 23
  void ClearToStartOfScreen();  // from row 1 through the cursor
  void ClearToStartOfLine();    // from column 1 through the cursor
  void ClearLine();
  // Fills rows x columns cells from the cursor with character in attribute
  // (AVATAR area fill), cut at the text window's edges; the cursor stays.
  void FillArea(uint8_t character, uint8_t attribute, int rows, int columns);
  void ScrollUp();  // rows 2-23 move up one, row 23 blanks in the current attribute

  // Dumps for tests. TextDump: for each row from first_row to last_row
  // (clamped to 1-25), its 80 character bytes exactly as stored (code page
  // 437, trailing blanks kept) followed by '\n'. RowText: one row's 80 bytes
  // without the '\n' (80 blanks for a row outside the screen). AttributeDump:
  // for each row, 80 attributes as two upper-case hex digits each ("07" grey
  // on black, "1F" bright white on blue), no separators, followed by '\n'.
  std::string TextDump(int first_row = 1, int last_row = kScreenRows) const;
  std::string RowText(int row) const;
  std::string AttributeDump(int first_row = 1, int last_row = kScreenRows) const;

 private:
  Cell& CellAt(int row, int column);
  void FillRow(int row, int first_column, int last_column, Cell cell);
  void AdvanceCursor();

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool wrap_pending_ = false;
  int saved_row_ = 1;
  int saved_column_ = 1;
  uint8_t attribute_ = kBlankAttribute;
};

}  // namespace toolkit
