// Warnings about screen files that a caller's 80 x 25 terminal shows
// wrongly: text wider than 80 columns (it wraps onto the next row), writes
// into rows 24 and 25 (past the door's 23-row text window, where the
// sysop's status line is), and a write into the last column of the last
// row (terminals that wrap at once scroll the whole screen up). Pure code.
#pragma once

#include <string>
#include <vector>

namespace tools {

// One line per kind of fault found, naming where it first happens (row and
// column from 1); none for sound art.
std::vector<std::string> ArtWarnings(const std::string& screen_file);

}  // namespace tools
