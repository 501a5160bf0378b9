// Follows the cursor through a screen file as an ANSI terminal of unbounded
// size would move it, and notes where the picture leaves the 80 x 23 window.
#include "tools/art_check.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "tools/screen_pictures.hpp"

namespace tools {

namespace {

constexpr int kColumns = 80;
constexpr int kLastTextRow = 23;

enum class Fault { kTooWide, kStatusRows, kScrollingCorner };

// The cursor and the first place of each fault.
struct Tracker {
  int row = 1;
  int column = 1;
  std::map<Fault, std::pair<int, int>> first;

  void Note(Fault fault) { first.emplace(fault, std::make_pair(row, column)); }

  // A character at the cursor, which then moves right.
  void Print() {
    if (column > kColumns) Note(Fault::kTooWide);
    if (row > kLastTextRow) Note(Fault::kStatusRows);
    if (row == kLastTextRow && column == kColumns) Note(Fault::kScrollingCorner);
    ++column;
  }

  // The cursor put somewhere, as ESC[row;columnH does.
  void MoveTo(int new_row, int new_column) {
    row = std::max(1, new_row);
    column = std::max(1, new_column);
    if (column > kColumns) Note(Fault::kTooWide);
    if (row > kLastTextRow) Note(Fault::kStatusRows);
  }

  // A line feed: the next row; below the text window it is a status row.
  void LineFeed() {
    ++row;
    if (row > kLastTextRow) Note(Fault::kStatusRows);
  }
};

// The numbers of a control sequence's parameters ("2;5" gives 2 and 5);
// an empty one is 0.
std::vector<int> Parameters(const std::string& text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') numbers.push_back(0);
    else if (c >= '0' && c <= '9') numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
  }
  return numbers;
}

// The parameter at index, or fallback when absent or 0.
int ParameterOr(const std::vector<int>& numbers, size_t index, int fallback) {
  return index < numbers.size() && numbers[index] != 0 ? numbers[index] : fallback;
}

// Acts on a control sequence ESC [ parameters final.
void ControlSequence(Tracker& cursor, const std::string& parameters, char final) {
  const std::vector<int> numbers = Parameters(parameters);
  const int count = ParameterOr(numbers, 0, 1);
  switch (final) {
    case 'H':
    case 'f': cursor.MoveTo(ParameterOr(numbers, 0, 1), ParameterOr(numbers, 1, 1)); break;
    case 'A': cursor.MoveTo(cursor.row - count, cursor.column); break;
    case 'B': cursor.MoveTo(cursor.row + count, cursor.column); break;
    case 'C': cursor.MoveTo(cursor.row, cursor.column + count); break;
    case 'D': cursor.MoveTo(cursor.row, cursor.column - count); break;
    default: break;  // colours, erasing, saving the cursor: nothing moves out
  }
}

// The warning text of a fault at its first place.
std::string Describe(Fault fault, std::pair<int, int> place) {
  const std::string where =
      " (first at row " + std::to_string(place.first) + ", column " + std::to_string(place.second) + ")";
  switch (fault) {
    case Fault::kTooWide: return "wider than 80 columns: the caller's terminal wraps it onto the next row" + where;
    case Fault::kStatusRows:
      return "reaches rows 24 and 25, below the door's 23-row screen (the screen scrolls, or the status line is "
             "written over)" +
             where;
    case Fault::kScrollingCorner:
      return "writes the last column of row 23: terminals that wrap at once scroll the screen up" + where;
  }
  return {};
}

}  // namespace

// Reads the bytes: printable characters, CR, LF, backspace, tab and ESC [
// sequences; the end of the picture at a Ctrl-Z (a SAUCE record follows).
std::vector<std::string> ArtWarnings(const std::string& screen_file) {
  Tracker cursor;
  for (size_t at = 0; at < screen_file.size(); ++at) {
    const auto byte = static_cast<uint8_t>(screen_file[at]);
    if (byte == 0x1A) break;
    if (byte == 0x1B && at + 1 < screen_file.size() && screen_file[at + 1] == '[') {
      size_t end = at + 2;
      while (end < screen_file.size() && !(screen_file[end] >= 0x40 && screen_file[end] <= 0x7E)) ++end;
      if (end == screen_file.size()) break;
      ControlSequence(cursor, screen_file.substr(at + 2, end - at - 2), screen_file[end]);
      at = end;
    } else if (byte == '\r') {
      cursor.column = 1;
    } else if (byte == '\n') {
      cursor.LineFeed();
    } else if (byte == '\b') {
      cursor.column = std::max(1, cursor.column - 1);
    } else if (byte == '\t') {
      cursor.column = (cursor.column - 1) / 8 * 8 + 9;
    } else if (byte >= 0x20 || byte == 0x00) {
      cursor.Print();
    }
  }
  std::vector<std::string> warnings;
  for (const auto& [fault, place] : cursor.first) warnings.push_back(Describe(fault, place));
  return warnings;
}

namespace {

// Whether a cell shows anything on a black screen: a character other than
// a blank, or a background colour.
bool Visible(toolkit::Cell cell) {
  const bool blank = cell.character == ' ' || cell.character == 0x00 || cell.character == 0xFF;
  return !blank || (cell.attribute & 0x70) != 0;
}

// The first cell (row by row) in which the two screens differ and the
// first one shows something (only_visible), or differ at all.
std::optional<std::pair<int, int>> FirstDifference(const toolkit::ScreenModel& one, const toolkit::ScreenModel& other,
                                                   bool only_visible) {
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      const toolkit::Cell cell = one.At(row, column);
      if (cell == other.At(row, column) || (only_visible && !Visible(cell))) continue;
      return std::make_pair(row, column);
    }
  }
  return std::nullopt;
}

// The main screen with every cell of the text window changed (another
// character, another colour), the cursor and colour kept.
toolkit::ScreenModel OtherCells(toolkit::ScreenModel screen) {
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      const toolkit::Cell cell = screen.At(row, column);
      screen.SetCell(row, column,
                     toolkit::Cell{static_cast<uint8_t>(cell.character ^ 1), static_cast<uint8_t>(cell.attribute ^ 1)});
    }
  }
  return screen;
}

std::string Place(std::pair<int, int> place) {
  return "row " + std::to_string(place.first) + ", column " + std::to_string(place.second);
}

}  // namespace

// The file drawn over the main screen, over the main screen with other
// cells, and over it with the cursor elsewhere: a cell that follows the
// cells below shows them (a blank of the main screen on black shows as a
// cleared screen would); a cell that follows the cursor was written before
// the file placed it.
std::vector<std::string> OverdrawWarnings(const std::string& screen_file, const toolkit::ScreenModel& main_screen) {
  std::vector<std::string> warnings;
  const toolkit::ScreenModel drawn = ScreenFileOver(main_screen, screen_file);
  if (auto shown = FirstDifference(drawn, ScreenFileOver(OtherCells(main_screen), screen_file), true)) {
    warnings.push_back(
        "does not clear the screen: the door sends it over its main screen, which stays visible where the art "
        "writes nothing (first at " +
        Place(*shown) + ")");
  }
  toolkit::ScreenModel moved = main_screen;
  const bool at_home = main_screen.CursorRow() == 1 && main_screen.CursorColumn() == 1;
  moved.MoveCursor(at_home ? toolkit::kTextWindowRows : 1, at_home ? toolkit::kScreenColumns : 1);
  if (FirstDifference(drawn, ScreenFileOver(moved, screen_file), false)) {
    warnings.push_back(
        "does not home the cursor first: its text starts where the door's main screen left the cursor (row " +
        std::to_string(main_screen.CursorRow()) + ", column " + std::to_string(main_screen.CursorColumn()) + ")");
  }
  return warnings;
}

}  // namespace tools
