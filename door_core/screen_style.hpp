// The door's colours by their PC names, the attribute byte a foreground and
// a background make, and the frames and colours of its popup windows.
#pragma once

#include <cstdint>

struct PopupWindow;

namespace door {

// The sixteen PC text colours.
enum PcColour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kBrightBlue = 9,
  kBrightGreen = 10,
  kBrightCyan = 11,
  kBrightRed = 12,
  kBrightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// The attribute byte of a foreground on a background.
constexpr uint8_t Attribute(PcColour foreground, PcColour background) {
  return static_cast<uint8_t>(background << 4 | foreground);
}

// A popup window's corners, columns 1 to 80 and rows 1 to 25.
struct WindowFrame {
  int left, top, right, bottom;
};

// A popup window's border, title and inside attributes.
struct WindowColours {
  uint8_t border, title, inside;
};

// The blue windows of the door's notices ("Sorry", "FILE NOT FOUND!").
constexpr WindowFrame kNoticeFrame{17, 9, 63, 15};
constexpr WindowColours kNoticeColours{Attribute(kWhite, kBlue), Attribute(kBrightGreen, kBlue),
                                       Attribute(kBrightCyan, kBlue)};

// The black windows of the search: blue border, green title.
constexpr WindowColours DialogColours(PcColour inside) {
  return {Attribute(kBrightBlue, kBlack), Attribute(kBrightGreen, kBlack), Attribute(inside, kBlack)};
}

// Opens a popup window in the frame and colours; null when it cannot open.
[[nodiscard]] PopupWindow* OpenWindow(const WindowFrame& frame, const char* title, const WindowColours& colours);

}  // namespace door
