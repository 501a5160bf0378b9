// Popup windows opened by frame and colours through the toolkit.
#include "door_core/screen_style.hpp"

#include "toolkit/door_toolkit.hpp"

namespace door {

PopupWindow* OpenWindow(const WindowFrame& frame, const char* title, const WindowColours& colours) {
  return DoorWindowCreate(frame.left, frame.top, frame.right, frame.bottom, title, colours.border, colours.title,
                          colours.inside, 0);
}

}  // namespace door
