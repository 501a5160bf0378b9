// The door's screens drawn into the toolkit's local screen.
#include "tools/screen_pictures.hpp"

#include "data/restaurant_table.hpp"
#include "door_core/main_screen.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/screen/colour_code.hpp"
#include "toolkit/screen/screen_file_picture.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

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
toolkit::ScreenModel MainScreen(const data::RestaurantRecord* current, int restaurant_count) {
  toolkit::ResetSession();  // a clean local screen for each picture
  toolkit::StartWithoutLine();
  data::RestaurantCount = static_cast<int16_t>(restaurant_count);
  data::CurrentRestaurant = 0;
  if (current != nullptr) {
    data::RestaurantTable[1] = *current;
    data::CurrentRestaurant = 1;
  }
  door::DrawMainScreenWithPanel();
  return toolkit::LocalScreen();
}

toolkit::ScreenModel ClearedScreen() {
  toolkit::ResetSession();
  toolkit::StartWithoutLine();
  DoorClearScreen();
  return toolkit::LocalScreen();
}

toolkit::ScreenModel ScreenFileOver(toolkit::ScreenModel backdrop, std::string_view screen_file) {
  const std::string_view picture = toolkit::ScreenFilePicture(screen_file);
  toolkit::TerminalInterpreter interpreter(backdrop);
  interpreter.Feed(reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
  return backdrop;
}

}  // namespace tools
