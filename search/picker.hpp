// The restaurant picker: a three-row scrolling window over the match list.
// The restaurant chosen becomes the current one, its packet is unpacked into
// the node's work directory and its pick is counted in master.dat.
#pragma once

#include <cstdint>

namespace search {

// Lets the caller choose a restaurant of the match list (2 down, 8 up,
// Enter picks, Esc leaves), then redraws the main screen with the panel of
// the current restaurant. Returns at once, drawing nothing, when the window
// cannot be opened.
void PickRestaurant();

// Draws the three rows of the open picker window for the view whose first
// row shows list position top and whose highlight is on cursor_row (1 to 3);
// count is the length of the list.
void ShowPickList(int16_t top, int16_t cursor_row, int16_t count);

// Builds the command that unpacks the restaurant's packet into the work
// directory; false, with the command empty, when the packet name is not a
// plain DOS base name (nothing is then unpacked).
bool BuildUnpackCommand(int16_t restaurant, char (&command)[80]);

}  // namespace search
