// The current-restaurant panel, drawn through the toolkit's output
// operations only: the panel's texts, each at its place, in white.
#include "data/restaurant_panel.hpp"

#include "data/restaurant_panel_texts.hpp"
#include "data/restaurant_table.hpp"
#include "toolkit/door_toolkit.hpp"

namespace data {

namespace {

constexpr int kPanelForeground = kPanelAttribute & 0x0F;
constexpr int kPanelBackground = kPanelAttribute >> 4;

}  // namespace

// Writes every value of the restaurant at its place on the main screen.
void ShowCurrentRestaurant(int16_t restaurant) {
  if (restaurant < 1 || restaurant > RestaurantCount) return;
  const PanelTexts panel = PanelTextsOf(RestaurantTable[restaurant]);
  DoorSetColour(kPanelForeground, kPanelBackground);
  for (size_t k = 0; k < panel.count; ++k) {
    const PanelText& text = panel.texts[k];
    DoorSetCursor(text.row, text.column);
    DoorDisplay(text.text, text.length, true);
  }
}

}  // namespace data
