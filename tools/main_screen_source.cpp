// Writes the C++ source of the door's main screen as the offline viewer
// draws it behind a packet's screens (viewer/door_backdrop.hpp): the door's
// own drawing code on the toolkit's local screen, each cell's character and
// attribute, and the cursor and colour it ends with. Run by the build.
// Usage: main_screen_source OUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "data/restaurant_table.hpp"
#include "door_core/main_screen.hpp"
#include "toolkit/door_toolkit.hpp"

namespace {

// Where the restaurant count stands (at most two digits): a packet does not
// say how many restaurants the door holds, so the viewer leaves it blank.
constexpr int kCountRow = 4, kCountColumn = 44, kCountWidth = 2;

// The main screen without a panel, its count blanked as the cell behind it is.
toolkit::ScreenModel MainScreenWithoutCount() {
  toolkit::StartWithoutLine();
  data::RestaurantCount = 0;
  data::CurrentRestaurant = 0;
  door::DrawMainScreen();
  toolkit::ScreenModel screen = toolkit::LocalScreen();
  const toolkit::Cell blank = screen.At(kCountRow, kCountColumn + kCountWidth);
  for (int column = kCountColumn; column < kCountColumn + kCountWidth; ++column) {
    screen.SetCell(kCountRow, column, blank);
  }
  return screen;
}

std::string SourceOf(const toolkit::ScreenModel& screen) {
  std::string source =
      "// Made by tools/main_screen_source from the door's own drawing of its main screen.\n"
      "#include \"viewer/door_backdrop.hpp\"\n\n"
      "namespace viewer {\n\n"
      "const MainScreenCells kDoorMainScreen = {{";
  char number[16];
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    source += "\n   ";
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      const toolkit::Cell cell = screen.At(row, column);
      std::snprintf(number, sizeof number, " %u, %u,", cell.character, cell.attribute);
      source += number;
    }
  }
  std::snprintf(number, sizeof number, "%d, %d, %u", screen.CursorRow(), screen.CursorColumn(), screen.Attribute());
  return source + "\n}, " + number + "};\n\n}  // namespace viewer\n";
}

}  // namespace

int main(int argument_count, char** argument_vector) {
  if (argument_count != 2) {
    std::cerr << "usage: main_screen_source OUT.cpp\n";
    return 2;
  }
  std::ofstream out(argument_vector[1], std::ios::binary | std::ios::trunc);
  out << SourceOf(MainScreenWithoutCount());
  out.close();
  if (!out) {
    std::cerr << "main_screen_source: cannot write " << argument_vector[1] << "\n";
    return 1;
  }
  return 0;
}
