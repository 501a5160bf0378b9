// The "Sorry" window, through the toolkit's popup windows.
#include "door_core/not_implemented.hpp"

#include "door_core/enter_prompt.hpp"
#include "toolkit/door_toolkit.hpp"

namespace door {
namespace {

constexpr uint8_t kBorderColour = 31;  // white on blue
constexpr uint8_t kTitleColour = 26;   // bright green on blue
constexpr uint8_t kInsideColour = 27;  // bright cyan on blue

}  // namespace

void ShowNotImplemented() {
  PopupWindow* window = DoorWindowCreate(17, 9, 63, 15, "Sorry", kBorderColour, kTitleColour, kInsideColour, 0);
  if (window == nullptr) return;
  DoorSetAttribute(kInsideColour);
  DoorSetCursor(11, 18);
  DoorPrintf("This feature is not implemented at this time.");
  DoorSetCursor(13, 21);
  DoorPrintf("Please wait for the upcoming release.");
  WaitForEnter();
  DoorWindowRemove(window);
}

}  // namespace door
