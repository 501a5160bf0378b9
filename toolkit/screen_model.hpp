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

class ScreenModel {
 public:
  ScreenModel();

  // Reading. Rows and columns are 1-based; out-of-range reads give a blank cell.
  Cell At(int row, int column) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  uint8_t Attribute() const { return attribute_; }

  // Writer API. Positions are clamped into the text window (rows 1-23,
  // columns 1-80); nothing is ever written outside the 80 x 25 cells.
  void SetCell(int row, int column, Cell cell);  // any row 1-25 (status line too)
  void PutCharacter(uint8_t character);  // at the cursor in the current attribute, then advance (wrap, scroll)
  void CarriageReturn();
  void LineFeed();  // next row, scrolling the text window at its bottom
  void Backspace();
  void Tab();
  void MoveCursor(int row, int column);
  void MoveCursorBy(int rows, int columns);
  void SetAttribute(uint8_t attribute);
  void ClearTextWindow();       // blanks rows 1-23 in the current attribute, cursor home
  void ClearToEndOfLine();      // from the cursor, current attribute
  void ClearToEndOfScreen();
  void ClearToStartOfScreen();
  void ClearToStartOfLine();
  void ClearLine();
  // Fills rows x columns cells from the cursor with character in attribute (AVATAR area fill).
  void FillArea(uint8_t character, uint8_t attribute, int rows, int columns);
  void ScrollUp();

  // Dumps for tests: the text of every row (trailing blanks kept), and the
  // attributes as two hex digits per cell.
  std::string TextDump(int first_row = 1, int last_row = kScreenRows) const;
  std::string RowText(int row) const;
  std::string AttributeDump(int first_row = 1, int last_row = kScreenRows) const;

 private:
  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  uint8_t attribute_ = kBlankAttribute;
};

}  // namespace toolkit
