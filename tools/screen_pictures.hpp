// Pictures of the door's screens for the sysop: the main screen with a
// restaurant's panel drawn by the door's own code into the toolkit's screen
// model, turned back into ANSI bytes (rendered to PNG by the picture
// program, tools/ansi_picture.hpp).
#pragma once

#include <string>

#include "data/restaurant_record.hpp"
#include "toolkit/screen/screen_model.hpp"

namespace tools {

// ANSI bytes that redraw the model's text window (rows 1-23): each row
// placed by the cursor, its 80 cells with their colours.
std::string ScreenModelAsAnsi(const toolkit::ScreenModel& screen);

// The main screen as the door draws it with the restaurant current (its
// panel over it), on a door of restaurant_count restaurants.
toolkit::ScreenModel MainScreenWith(const data::RestaurantRecord& restaurant, int restaurant_count);

}  // namespace tools
