// The picker window, its key loop, and what a pick does: the current
// restaurant, the unpacking into the work directory and the pick counter.
// Reads the match list and the table; writes CurrentRestaurant and, through
// the data layer, the restaurant's PickCount.
#include "search/picker.hpp"

#include <cstdio>

#include "data/packet_name.hpp"
#include "data/restaurant_table.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/screen_style.hpp"
#include "door_core/work_directory.hpp"
#include "toolkit/door_toolkit.hpp"

namespace search {
namespace {

constexpr int kViewRows = 3;
// The pick window: a frame around the three rows of names.
constexpr door::WindowFrame kPickFrame{15, 11, 66, 15};
// Columns of the window's inside (16 to 65), the room a name has.
constexpr int kNameColumns = 50;

// The view of one picker call: the list position on the first row and the
// highlighted row.
struct PickView {
  int16_t top = 1;
  int16_t cursor_row = 1;
  int16_t Highlighted() const { return static_cast<int16_t>(top + cursor_row - 1); }
};

// Moves the highlight one down, scrolling when it stands on the last row.
void MoveDown(PickView& view) {
  if (view.cursor_row < kViewRows && view.Highlighted() < data::MatchCount) {
    ++view.cursor_row;
  } else if (view.top + kViewRows - 1 < data::MatchCount) {
    ++view.top;
  }
}

// Moves the highlight one up, scrolling when it stands on the first row.
void MoveUp(PickView& view) {
  if (view.cursor_row > 1) {
    --view.cursor_row;
  } else if (view.top > 1) {
    --view.top;
  }
}

// Moves the highlight by steps of one, as often as the list lets it.
void MoveBy(PickView& view, void (*step)(PickView&), int steps) {
  for (int i = 0; i < steps; ++i) step(view);
}

// Makes the restaurant current, unpacks its packet into the emptied work
// directory and counts the pick.
void TakePick(int16_t restaurant) {
  data::CurrentRestaurant = restaurant;
  char command[80];
  const bool unpackable = BuildUnpackCommand(restaurant, command);
  // Emptied even when nothing is unpacked, so that the screens of the
  // restaurant picked before are never shown for this one.
  door::EmptyWorkDirectory();
  // A work directory that is a link would put the packet wherever it leads.
  // An unpacker that fails is logged with its command by DoorSpawn; the
  // screens it did not unpack show as missing when the caller asks for them.
  if (unpackable && door::WorkDirectoryUsable()) (void)DoorSpawn(command);
  if (!data::RecordPick(restaurant)) DoorLog("problem: pick %d not counted in master.dat", restaurant);
  DoorLog("pick %d \"%s\"", restaurant, data::RestaurantTable[restaurant].Name);
}

// Writes the restaurant's name and blanks up to the window's right edge, so
// that no rest of a longer name shown there before stays behind it.
void ShowPickName(int16_t restaurant) {
  char row[kNameColumns + 1];
  std::snprintf(row, sizeof row, "%-*s", kNameColumns, data::RestaurantTable[restaurant].Name);
  DoorDisplayString(row);
}

}  // namespace

// "pkunzip .\packet\NAME.dnr WORKDIR" for a plain packet name.
bool BuildUnpackCommand(int16_t restaurant, char (&command)[80]) {
  command[0] = '\0';
  data::PacketBaseNameText name;
  if (!data::PacketBaseName(data::RestaurantTable[restaurant], name)) return false;
  std::snprintf(command, sizeof command, "pkunzip .\\packet\\%s.dnr %s", name, door::WorkDirectory);
  return true;
}

// The window, the key loop, the pick, and the redraw.
void PickRestaurant() {
  PopupWindow* window = door::OpenWindow(kPickFrame, "Please Pick One", door::DialogColours(door::kGrey));
  if (window == nullptr) return;
  PickView view;
  bool chosen = false;
  bool cancelled = false;
  while (!chosen && !cancelled) {
    ShowPickList(view.top, view.cursor_row, data::MatchCount);
    switch (DoorGetCursorOrKey(true)) {
      case kDoorKeyEnter:
        if (data::RestaurantCount < 1) {
          cancelled = true;
        } else if (view.Highlighted() <= data::MatchCount) {
          chosen = true;
        }
        break;
      case kDoorKeyEscape: cancelled = true; break;
      case '2':
      case kDoorKeyDown: MoveDown(view); break;
      case '8':
      case kDoorKeyUp: MoveUp(view); break;
      case kDoorKeyPageDown: MoveBy(view, MoveDown, kViewRows); break;
      case kDoorKeyPageUp: MoveBy(view, MoveUp, kViewRows); break;
      case kDoorKeyEnd: MoveBy(view, MoveDown, data::MatchCount); break;
      case kDoorKeyHome: MoveBy(view, MoveUp, data::MatchCount); break;
      default: break;
    }
  }
  DoorWindowRemove(window);
  if (chosen) TakePick(data::MatchList[view.Highlighted()]);
  DoorSetColour(door::kGrey, door::kBlack);
  door::DrawMainScreenWithPanel();
}

// The three rows: the highlighted name in white, the others in grey.
void ShowPickList(int16_t top, int16_t cursor_row, int16_t count) {
  if (count < 1) {
    DoorSetCursor(12, 16);
    DoorDisplayString("...no restaurants match... ");
    return;
  }
  for (int16_t row = 1; row <= kViewRows; ++row) {
    const int16_t position = static_cast<int16_t>(top + row - 1);
    DoorSetCursor(11 + row, 16);
    if (row == cursor_row) {
      DoorSetColour(door::kWhite, door::kBlack);
      ShowPickName(data::MatchList[position]);
    } else {
      DoorSetColour(door::kGrey, door::kBlack);
      if (position <= count) ShowPickName(data::MatchList[position]);
    }
  }
}

}  // namespace search
