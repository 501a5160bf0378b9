// Pictures of the door's screens for the sysop: the main screen with a
// restaurant's panel drawn by the door's own code into the toolkit's screen
// model, turned back into ANSI bytes, and any screen file rendered to PNG
// by libansilove as a caller's 80-column terminal shows it.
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

// Renders the ANSI file to a PNG image (80 columns, the VGA font); false
// with the failure named when libansilove cannot.
bool RenderAnsiFile(const std::string& ansi_path, const std::string& png_path, std::string& failure);

}  // namespace tools
