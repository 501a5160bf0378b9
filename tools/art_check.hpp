// Warnings about screen files that a caller's 80 x 25 terminal shows
// wrongly: text wider than 80 columns (it wraps onto the next row), writes
// into rows 24 and 25 (past the door's 23-row text window, where the
// sysop's status line is), and a write into the last column of the last
// row (terminals that wrap at once scroll the whole screen up); and, for
// the screens the door sends over its main screen without clearing it,
// what of the main screen stays visible and text that lands where the main
// screen left the cursor. Pure code.
#pragma once

#include <string>
#include <vector>

#include "toolkit/screen/screen_model.hpp"

namespace tools {

// One line per kind of fault found, naming where it first happens (row and
// column from 1); none for sound art.
std::vector<std::string> ArtWarnings(const std::string& screen_file);

// For a screen file the door sends over main_screen (the main screen as the
// door leaves it, cursor and colour included): a line when cells of the
// main screen stay visible (the file does not clear the screen or cover
// it), and one when what the file writes depends on where the cursor stood
// (it does not home the cursor first); none for art that covers the screen.
std::vector<std::string> OverdrawWarnings(const std::string& screen_file, const toolkit::ScreenModel& main_screen);

}  // namespace tools
