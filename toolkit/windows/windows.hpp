// Boxes and popup windows: the record a window keeps of the cells it covers,
// and the restore that puts an area of LocalScreen back and sends the caller
// only the cells that differ. Drawing goes through the output operations.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/screen/screen_model.hpp"

// What DoorWindowCreate returns: the window's bounds (1-based, inclusive) and
// the cells it covered when it opened, row by row from the top, each row from
// the left. A window lies inside the local text window, so the largest one
// covers 80 x 23 cells.
struct PopupWindow {
  uint8_t left;
  uint8_t top;
  uint8_t right;
  uint8_t bottom;
  std::array<toolkit::Cell, toolkit::kScreenColumns * toolkit::kTextWindowRows> cells;
};

namespace toolkit {

// Writes the saved cells (row by row, (right - left + 1) per row) back into
// LocalScreen over the area and sends the caller only the cells that differ
// from what it shows now; the cursor and the colour in effect come back as
// they were. In local mode only LocalScreen changes. False, with LastError,
// when the area is outside the local text window (3) or the caller is in
// neither ANSI nor AVATAR mode (2).
bool RestoreArea(int left, int top, int right, int bottom, const Cell* saved_cells);

}  // namespace toolkit
