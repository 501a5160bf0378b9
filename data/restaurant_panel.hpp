// The current-restaurant panel: a restaurant's values written in white over
// the labels and grey legends of the freshly drawn main screen.
#pragma once

#include <cstdint>

namespace data {

// Draws the panel for restaurant number `restaurant` of RestaurantTable;
// 0 (or a number that is no loaded restaurant) draws nothing. Clears nothing.
void ShowCurrentRestaurant(int16_t restaurant);

}  // namespace data
