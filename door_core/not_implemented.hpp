// The "Sorry" window: the answer to a menu item that is not available.
#pragma once

namespace door {

// Opens the "Sorry" window with its two lines, waits for Enter and closes it
// again, leaving the screen beneath as it was. Shows nothing and waits for
// nothing when the window cannot be opened (a caller without ANSI or AVATAR).
void ShowNotImplemented();

}  // namespace door
