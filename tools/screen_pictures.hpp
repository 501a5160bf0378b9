// Pictures of the door's screens for the sysop: the door's own drawing code
// and the toolkit's interpreter draw into the toolkit's screen model exactly
// as the door's local screen shows them, and the model is turned back into
// ANSI bytes (rendered to PNG by the picture program, tools/ansi_picture.hpp).
#pragma once

#include <string>
#include <string_view>

#include "data/restaurant_record.hpp"
#include "toolkit/screen/screen_model.hpp"

namespace tools {

// ANSI bytes that redraw the model's text window (rows 1-23): each row
// placed by the cursor, its 80 cells with their colours.
std::string ScreenModelAsAnsi(const toolkit::ScreenModel& screen);

// The main screen as the door draws it on a door of restaurant_count
// restaurants, with the panel of current over it (none for null); the
// cursor and colour where the drawing leaves them.
toolkit::ScreenModel MainScreen(const data::RestaurantRecord* current, int restaurant_count);

// The screen the door clears before it sends its title screen.
toolkit::ScreenModel ClearedScreen();

// The screen after the door sends the screen file over backdrop: the
// file's picture (a SAUCE record at its end left out, as the door leaves it
// out) through the toolkit's ANSI and AVATAR interpreter.
toolkit::ScreenModel ScreenFileOver(toolkit::ScreenModel backdrop, std::string_view screen_file);

}  // namespace tools
