// The sysop's two-row status line at the bottom of LocalScreen (rows 24 and
// 25): the caller's details, or the page of the sysop's keys.
#pragma once

#include "toolkit/screen/screen_model.hpp"

namespace toolkit {

enum class StatusPage { kCaller, kSysopKeys };

// Writes the status line for the page into rows 24 and 25 of the screen.
void DrawStatusLine(ScreenModel& screen, StatusPage page, long seconds_left);

}  // namespace toolkit
