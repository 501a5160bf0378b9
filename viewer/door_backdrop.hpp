// What the door shows behind a packet's screens: its keys 1 to 5 send the
// screen over the main screen with the current restaurant's panel, and
// whatever the screen does not write stays in sight. The main screen's
// cells are made when the viewer is built, by the door's own drawing code
// (tools/main_screen_source.cpp), with its restaurant count left blank (a
// packet does not say how many restaurants the door holds); the panel is
// drawn here from the packet's temp.dat with the panel's own texts. Pure code.
#pragma once

#include <array>
#include <cstdint>

#include "data/restaurant_record.hpp"
#include "toolkit/screen/screen_model.hpp"

namespace viewer {

// The main screen as the door leaves it: each cell's character and
// attribute, row by row, and the cursor and colour its drawing ends with.
struct MainScreenCells {
  std::array<uint8_t, toolkit::kScreenColumns * toolkit::kScreenRows * 2> cells;
  int cursor_row;
  int cursor_column;
  uint8_t attribute;
};

// Made at build time (main_screen_cells.cpp in the build's viewer folder).
extern const MainScreenCells kDoorMainScreen;

// The main screen with the panel of current over it (none for null), the
// cursor and colour where the door leaves them.
toolkit::ScreenModel DoorBackdrop(const data::RestaurantRecord* current);

}  // namespace viewer
