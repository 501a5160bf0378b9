// The restaurant file viewer: one of the five screens of the current
// restaurant's packet, shown from the node's work directory.
#pragma once

namespace transfer {

// Sends the file over the main screen, or explains in a "FILE NOT FOUND!"
// window that it is missing; then waits for Enter and redraws the main
// screen with the current restaurant's panel.
void ViewRestaurantFile(const char* path);

// The main menu's keys '1' to '5': views WORKDIR\<screen file of the key>.
// Other keys do nothing.
void ViewRestaurantScreen(char key);

}  // namespace transfer
