// The search over the restaurant table in memory: scoring, the expiry test,
// the level counts, the results window and the rebuilt match list. Reads the
// table, writes MatchList and MatchCount; the screen through the toolkit.
#include "search/search.hpp"

#include <algorithm>

#include "data/day_number.hpp"
#include "data/restaurant_table.hpp"
#include "door_core/screen_style.hpp"
#include "search/picker.hpp"
#include "toolkit/door_toolkit.hpp"

namespace search {

int16_t MatchScore[data::TableCapacity + 1];

namespace {

constexpr int kLevels = 5;
// The results window.
constexpr door::WindowFrame kResultsFrame{10, 9, 70, 16};

// The results window's lines, level 5 first; their blanks around the
// colour codes differ from line to line, as the caller sees them.
constexpr const char* kLevelLines[kLevels] = {
    "`bright white`%d`bright magenta` Restaurants match `bright white`5/5 `bright magenta`of your preferences.",
    "`bright white`%d`bright magenta` Restaurants match `bright white`4/5`bright magenta` (or more) of your "
    "preferences.",
    "`bright white`%d`bright magenta` Restaurants match `bright white`3/5`bright magenta` (or more) of your "
    "preferences.",
    "`bright white`%d`bright magenta` Restaurants match `bright white`2/5`bright magenta` (or more) of your "
    "preferences.",
    "`bright white`%d`bright magenta` Restaurants match `bright white`1/5 `bright magenta`(or more) of your "
    "preferences.",
};

// True when the preference is none (0) or equals the record's field.
bool Meets(int16_t preference, uint16_t field) { return preference == 0 || static_cast<uint16_t>(preference) == field; }

// Empties the match list and fills it with the restaurants scoring at least
// the level, in file order.
void RebuildMatchList(int16_t level) {
  std::fill(std::begin(data::MatchList), std::end(data::MatchList), int16_t{0});
  int16_t position = 0;
  for (int16_t k = 1; k <= data::RestaurantCount; ++k) {
    if (MatchScore[k] >= level) data::MatchList[++position] = k;
  }
}

}  // namespace

// Counts each preference the record meets; an expired listing meets nothing.
int16_t ScoreRestaurant(const data::RestaurantRecord& record, const PreferenceSet& preferences,
                        int32_t today_listing_day) {
  if (data::ListingExpired(record.ListingExpiry, today_listing_day)) return 0;
  int16_t score = 0;
  score += Meets(preferences[kFoodTypePreference], record.FoodType);
  score += Meets(preferences[kSeatingSizePreference], record.SeatingSize);
  score += Meets(preferences[kSmokingPreference], record.Smoking);
  score += Meets(preferences[kPriceRangePreference], record.PriceRange);
  score += Meets(preferences[kAttirePreference], record.Attire);
  return score;
}

// Asks, scores, shows the counts, rebuilds the list and hands over to the picker.
void SearchRestaurants() {
  int16_t level_counts[kLevels + 1] = {};  // index = level
  const PreferenceSet preferences = EnterPreferences();
  // One listing day for the whole search: a search that runs across midnight
  // still judges every listing by the same day.
  const int32_t today = data::ListingDay(data::Today());
  for (int16_t k = 1; k <= data::RestaurantCount; ++k) {
    MatchScore[k] = ScoreRestaurant(data::RestaurantTable[k], preferences, today);
    for (int level = 1; level <= MatchScore[k]; ++level) ++level_counts[level];
  }
  const int16_t level =
      ShowSearchResults(level_counts[1], level_counts[2], level_counts[3], level_counts[4], level_counts[5]);
  if (level >= 1) data::MatchCount = level_counts[level];
  RebuildMatchList(level);
  PickRestaurant();
}

// The results window with its five lines and the level question.
int16_t ShowSearchResults(int16_t level1, int16_t level2, int16_t level3, int16_t level4, int16_t level5) {
  PopupWindow* window =
      door::OpenWindow(kResultsFrame, "Your search results are:", door::DialogColours(door::kBrightCyan));
  if (window == nullptr) return 0;
  DoorSetColour(door::kBrightMagenta, door::kBlack);
  const int16_t counts[kLevels] = {level5, level4, level3, level2, level1};
  for (int line = 0; line < kLevels; ++line) {
    DoorSetCursor(10 + line, 12);
    DoorPrintf(kLevelLines[line], counts[line]);
  }
  DoorSetCursor(15, 17);
  DoorSetColour(door::kYellow, door::kBlack);
  DoorDisplayString("Which list would you like to see? (5,4,3,2,1) ");
  const char key = DoorGetAnswer("12345");
  DoorWindowRemove(window);
  return static_cast<int16_t>(key - '0');
}

}  // namespace search
