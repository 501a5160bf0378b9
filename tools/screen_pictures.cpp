// The door's screens drawn into the toolkit's local screen.
#include "tools/screen_pictures.hpp"

#include "data/restaurant_table.hpp"
#include "door_core/main_screen.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/local_screen.hpp"
#include "toolkit/session/session.hpp"

namespace tools {

// Row by row from column 1, a colour change (as the door sends one)
// wherever the attribute changes.
std::string ScreenModelAsAnsi(const toolkit::ScreenModel& screen) {
  std::string bytes;
  int16_t attribute = -1;
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    bytes += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      const toolkit::Cell cell = screen.At(row, column);
      char change[toolkit::kMaxAnsiColourChange];
      bytes.append(change, toolkit::BuildAnsiColourChange(attribute, cell.attribute, change));
      attribute = cell.attribute;
      bytes += static_cast<char>(cell.character);
    }
  }
  return bytes + "\x1b[0m";
}

// Puts the restaurant in the table as the only current one and lets the
// door draw; the local screen keeps what a caller's terminal would show.
toolkit::ScreenModel MainScreenWith(const data::RestaurantRecord& restaurant, int restaurant_count) {
  toolkit::ResetSession();  // a clean local screen for each picture
  toolkit::StartWithoutLine();
  data::RestaurantTable[1] = restaurant;
  data::RestaurantCount = static_cast<int16_t>(restaurant_count);
  data::CurrentRestaurant = 1;
  door::DrawMainScreenWithPanel();
  return toolkit::LocalScreen();
}

}  // namespace tools
