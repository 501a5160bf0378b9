// The "Sorry" window, through the toolkit's popup windows.
#include "door_core/not_implemented.hpp"

#include "door_core/enter_prompt.hpp"
#include "door_core/screen_style.hpp"
#include "toolkit/door_toolkit.hpp"

namespace door {

// Shows a fixed two-line notice in a popup and blocks until it is acknowledged.
void ShowNotImplemented() {
  PopupWindow* window = OpenWindow(kNoticeFrame, "Sorry", kNoticeColours);
  if (window == nullptr) return;
  DoorSetAttribute(kNoticeColours.inside);
  // The 45 characters fill columns 18 to 62, exactly the space between the frame's borders at 17
  // and 63.
  DoorSetCursor(11, 18);
  DoorPrintf("This feature is not implemented at this time.");
  DoorSetCursor(13, 21);
  DoorPrintf("Please wait for the upcoming release.");
  WaitForEnter();
  DoorWindowRemove(window);
}

}  // namespace door
