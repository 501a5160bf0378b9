// The main screen: title, the four boxes, the menu with its hot keys, the
// restaurant count and the banner. Drawn whole from a cleared screen through
// the toolkit; keeps no state of its own.
#pragma once

namespace door {

// Clears the screen and draws the main screen without the current-restaurant
// panel. Leaves the cursor behind the Help hint on row 16, in bright green.
void DrawMainScreen();

// DrawMainScreen, then the current restaurant's panel over it (none while no
// restaurant is current).
void DrawMainScreenWithPanel();

// The dark grey legends of the stats box and the white-on-red banner on row 22.
void DrawLegendAndBanner();

}  // namespace door
