// The search: scores every restaurant against the caller's preferences,
// shows how many meet five, four, three, two or one of them, rebuilds the
// match list from the level the caller chooses and opens the picker.
#pragma once

#include <cstdint>

#include "data/restaurant_record.hpp"
#include "search/preferences.hpp"

namespace search {

// Score of each restaurant in the last search, numbered like the restaurants
// from 1 (slot 0 unused).
extern int16_t MatchScore[data::TableCapacity + 1];

// The main menu's search: preferences, scores, results window, match list,
// then the picker.
void SearchRestaurants();

// The number of preferences the restaurant meets (0 to 5); 0 when its
// listing ended before the given listing day.
int16_t ScoreRestaurant(const data::RestaurantRecord& record, const PreferenceSet& preferences,
                        int32_t today_listing_day);

// Shows the counts of the five levels (level 1 first) and returns the level
// the caller chooses, 1 to 5; 0 when the window cannot be opened.
int16_t ShowSearchResults(int16_t level1, int16_t level2, int16_t level3, int16_t level4, int16_t level5);

}  // namespace search
