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

// Boxes and windows need a caller in ANSI or AVATAR mode (LastError 2
// otherwise) and lie within columns 1-80; a window within rows 1-23, the
// local text window (LastError 3 otherwise).
// A single-line box (code page 437 box characters) in the colour in effect,
// corners inclusive: 1 when drawn, 0 with LastError.
int DoorDrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// A framed window with its title centred in the top edge (null for none;
// cut to the width), the inside blanked in inside_colour; it keeps the
// cells it covers. flags has no effect. The border colour stays in effect
// and the cursor behind the bottom-right corner. Null with LastError 1, 2
// or 3 when it cannot be opened.
[[nodiscard]] PopupWindow* DoorWindowCreate(int left, int top, int right, int bottom, const char* title,
                                            uint8_t border_colour, uint8_t title_colour, uint8_t inside_colour,
                                            int flags);
// Puts back what the window covered, sending the caller only the cells that
// differ, with the cursor and the colour in effect as they were, and frees
// the window: 1 when restored, 0 with LastError (3 for a null window).
int DoorWindowRemove(PopupWindow* window);

namespace toolkit {

// Writes the saved cells (row by row, (right - left + 1) per row) back into
// LocalScreen over the area and sends the caller only the cells that differ
// from what it shows now; the cursor and the colour in effect come back as
// they were. In local mode only LocalScreen changes. False, with LastError,
// when the area is outside the local text window (3) or the caller is in
// neither ANSI nor AVATAR mode (2).
bool RestoreArea(int left, int top, int right, int bottom, const Cell* saved_cells);

// Frees the windows left open (a new session, in tests).
void ResetWindows();

}  // namespace toolkit
