// The 80 x 25 cell model behind LocalScreen: cursor, attribute, wrapping and
// scrolling inside the text window. Pure code: touches nothing but its cells.
#include "toolkit/screen/screen_model.hpp"

#include <algorithm>
#include <cassert>

namespace toolkit {
namespace {

constexpr int kTabWidth = 8;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool InsideScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

}  // namespace

ScreenModel::ScreenModel() = default;

// The cell at a position that the caller has already checked.
Cell& ScreenModel::CellAt(int row, int column) {
  assert(InsideScreen(row, column));
  return cells_[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Reads a cell; a position outside the screen reads as a blank.
Cell ScreenModel::At(int row, int column) const {
  if (!InsideScreen(row, column)) return Cell{};
  return cells_[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Writes one cell anywhere on the screen; the status line is written only so.
void ScreenModel::SetCell(int row, int column, Cell cell) {
  if (InsideScreen(row, column)) CellAt(row, column) = cell;
}

// Fills columns first_column..last_column of a row, both already inside the screen.
void ScreenModel::FillRow(int row, int first_column, int last_column, Cell cell) {
  assert(first_column <= last_column);
  Cell* first = &CellAt(row, first_column);
  std::fill(first, &CellAt(row, last_column) + 1, cell);
}

// Steps the cursor behind a written character; on the last column the wrap waits.
void ScreenModel::AdvanceCursor() {
  if (cursor_column_ < kScreenColumns) {
    ++cursor_column_;
  } else {
    wrap_pending_ = true;
  }
}

// Writes a character at the cursor, first taking a pending wrap to the next row.
void ScreenModel::PutCharacter(uint8_t character) {
  if (wrap_pending_) {
    CarriageReturn();
    LineFeed();
  }
  CellAt(cursor_row_, cursor_column_) = Cell{character, attribute_};
  AdvanceCursor();
}

// The characters as PutCharacter writes them one by one: each row's part
// written as one run of cells, the wrap taken between the runs.
void ScreenModel::PutCharacters(const uint8_t* characters, size_t count) {
  while (count > 0) {
    if (wrap_pending_) {
      CarriageReturn();
      LineFeed();
    }
    const size_t room = static_cast<size_t>(kScreenColumns - cursor_column_ + 1);
    const size_t run = std::min(room, count);
    Cell* cell = &CellAt(cursor_row_, cursor_column_);
    for (size_t index = 0; index < run; ++index) cell[index] = Cell{characters[index], attribute_};
    characters += run;
    count -= run;
    cursor_column_ += static_cast<int>(run) - 1;  // on the last one written
    AdvanceCursor();
  }
}

// Back to column 1 of the same row.
void ScreenModel::CarriageReturn() {
  cursor_column_ = 1;
  wrap_pending_ = false;
}

// Down one row in the same column; on row 23 the text window scrolls instead.
void ScreenModel::LineFeed() {
  wrap_pending_ = false;
  if (cursor_row_ < kTextWindowRows) {
    ++cursor_row_;
  } else {
    ScrollUp();
  }
}

// One column left without erasing (the "\b \b" erase writes the blank itself).
void ScreenModel::Backspace() {
  wrap_pending_ = false;
  if (cursor_column_ > 1) --cursor_column_;
}

// To the next multiple-of-8 tab stop, never past the last column.
void ScreenModel::Tab() {
  wrap_pending_ = false;
  int next_stop = ((cursor_column_ - 1) / kTabWidth + 1) * kTabWidth + 1;
  cursor_column_ = std::min(next_stop, kScreenColumns);
}

// Moves the cursor, clamped into the text window.
void ScreenModel::MoveCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, kTextWindowRows);
  cursor_column_ = std::clamp(column, 1, kScreenColumns);
  wrap_pending_ = false;
}

// Moves the cursor relative to where it stands, clamped into the text window.
void ScreenModel::MoveCursorBy(int rows, int columns) {
  // Any step longer than the screen ends at the edge; limiting it first keeps the sum from overflowing.
  rows = std::clamp(rows, -kScreenRows, kScreenRows);
  columns = std::clamp(columns, -kScreenColumns, kScreenColumns);
  MoveCursor(cursor_row_ + rows, cursor_column_ + columns);
}

// Notes the cursor for RestoreCursor (ESC [ s).
void ScreenModel::SaveCursor() {
  saved_row_ = cursor_row_;
  saved_column_ = cursor_column_;
}

// Back to the noted place (ESC [ u).
void ScreenModel::RestoreCursor() { MoveCursor(saved_row_, saved_column_); }

// The attribute later writes and erases use.
void ScreenModel::SetAttribute(uint8_t attribute) { attribute_ = attribute; }

// Blanks the text window in the current attribute and homes the cursor.
void ScreenModel::ClearTextWindow() {
  for (int row = 1; row <= kTextWindowRows; ++row) FillRow(row, 1, kScreenColumns, Cell{' ', attribute_});
  MoveCursor(1, 1);
}

// The erases blank in the current attribute and leave the cursor where it is.
void ScreenModel::ClearToEndOfLine() {
  wrap_pending_ = false;
  FillRow(cursor_row_, cursor_column_, kScreenColumns, Cell{' ', attribute_});
}

void ScreenModel::ClearToStartOfLine() {
  wrap_pending_ = false;
  FillRow(cursor_row_, 1, cursor_column_, Cell{' ', attribute_});
}

void ScreenModel::ClearLine() {
  wrap_pending_ = false;
  FillRow(cursor_row_, 1, kScreenColumns, Cell{' ', attribute_});
}

void ScreenModel::ClearToEndOfScreen() {
  ClearToEndOfLine();
  for (int row = cursor_row_ + 1; row <= kTextWindowRows; ++row) FillRow(row, 1, kScreenColumns, Cell{' ', attribute_});
}

void ScreenModel::ClearToStartOfScreen() {
  ClearToStartOfLine();
  for (int row = 1; row < cursor_row_; ++row) FillRow(row, 1, kScreenColumns, Cell{' ', attribute_});
}

// Fills a block that starts at the cursor; what would fall outside the text window is dropped.
void ScreenModel::FillArea(uint8_t character, uint8_t attribute, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return;
  int last_row = cursor_row_ + std::min(rows, kTextWindowRows) - 1;
  int last_column = cursor_column_ + std::min(columns, kScreenColumns) - 1;
  last_row = std::min(last_row, kTextWindowRows);
  last_column = std::min(last_column, kScreenColumns);
  for (int row = cursor_row_; row <= last_row; ++row) {
    FillRow(row, cursor_column_, last_column, Cell{character, attribute});
  }
}

// Scrolls the text window up one row; the status line stays where it is.
void ScreenModel::ScrollUp() {
  auto window_begin = cells_.begin();
  auto window_end = window_begin + kTextWindowRows * kScreenColumns;
  std::copy(window_begin + kScreenColumns, window_end, window_begin);
  FillRow(kTextWindowRows, 1, kScreenColumns, Cell{' ', attribute_});
}

// One row's 80 character bytes.
std::string ScreenModel::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int column = 1; column <= kScreenColumns; ++column) {
    text[static_cast<size_t>(column - 1)] = static_cast<char>(At(row, column).character);
  }
  return text;
}

// Rows of characters, each ended by '\n' (format in the header).
std::string ScreenModel::TextDump(int first_row, int last_row) const {
  std::string dump;
  dump.reserve(kScreenRows * (kScreenColumns + 1));
  for (int row = std::max(first_row, 1); row <= std::min(last_row, kScreenRows); ++row) {
    dump += RowText(row);
    dump += '\n';
  }
  return dump;
}

// Rows of attributes as upper-case hex pairs, each ended by '\n'.
std::string ScreenModel::AttributeDump(int first_row, int last_row) const {
  std::string dump;
  dump.reserve(kScreenRows * (2 * kScreenColumns + 1));
  for (int row = std::max(first_row, 1); row <= std::min(last_row, kScreenRows); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t attribute = At(row, column).attribute;
      dump += kHexDigits[attribute >> 4];
      dump += kHexDigits[attribute & 0x0F];
    }
    dump += '\n';
  }
  return dump;
}

}  // namespace toolkit
