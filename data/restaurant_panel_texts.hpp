// The current-restaurant panel as texts at their places: what the panel
// writes over the main screen, in white on black, in the order it writes
// them. Pure code, shared by the door's panel and the offline viewer, which
// draws the door's main screen behind a packet's screens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/restaurant_record.hpp"

namespace data {

// One text: length bytes from text, written from (row, column).
struct PanelText {
  int row;
  int column;
  const char* text;
  size_t length;
};

// The panel's colour, white on black.
inline constexpr uint8_t kPanelAttribute = 0x0F;

// The name, the phone's frame and its three parts, six coded values and
// nine flag words.
inline constexpr size_t kPanelTextCapacity = 2 + 3 + 6 + 9;

struct PanelTexts {
  std::array<PanelText, kPanelTextCapacity> texts{};
  size_t count = 0;
};

// The texts of the restaurant's panel; they point into the record and the
// label tables, so the record must outlive them. Coded values without a
// label and flags not set give no text.
PanelTexts PanelTextsOf(const RestaurantRecord& record);

}  // namespace data
