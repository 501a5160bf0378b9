// The restaurant file viewer: one of the five screens of the current
// restaurant's packet, shown from the node's work directory.
#pragma once

namespace transfer {

// The five screen files of a packet, by main-menu key 1 to 5 (index 0 is key 1).
inline constexpr const char* RestaurantFileNames[5] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans",
                                                       "host.ans"};

// Sends the file over the main screen, or explains in a "FILE NOT FOUND!"
// window that it is missing; then waits for Enter and redraws the main
// screen with the current restaurant's panel.
void ViewRestaurantFile(const char* path);

// The main menu's keys '1' to '5': views WORKDIR\<screen file of the key>.
// Other keys do nothing.
void ViewRestaurantScreen(char key);

}  // namespace transfer
