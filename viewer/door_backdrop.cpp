// The door's main screen from its cells, the panel written over it as the
// door writes it: each text placed, then sent through the interpreter.
#include "viewer/door_backdrop.hpp"

#include "data/restaurant_panel_texts.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

namespace viewer {

toolkit::ScreenModel DoorBackdrop(const data::RestaurantRecord* current) {
  toolkit::ScreenModel screen;
  size_t at = 0;
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column, at += 2) {
      screen.SetCell(row, column, toolkit::Cell{kDoorMainScreen.cells[at], kDoorMainScreen.cells[at + 1]});
    }
  }
  screen.MoveCursor(kDoorMainScreen.cursor_row, kDoorMainScreen.cursor_column);
  screen.SetAttribute(kDoorMainScreen.attribute);
  if (current == nullptr) return screen;
  const data::PanelTexts panel = data::PanelTextsOf(*current);
  toolkit::TerminalInterpreter interpreter(screen);
  screen.SetAttribute(data::kPanelAttribute);
  for (size_t k = 0; k < panel.count; ++k) {
    const data::PanelText& text = panel.texts[k];
    screen.MoveCursor(text.row, text.column);
    interpreter.Feed(reinterpret_cast<const uint8_t*>(text.text), text.length);
  }
  return screen;
}

}  // namespace viewer
