// The search: scores, the five level counts in the results window, the
// match list rebuilt in file order, listings that expired, and the path
// taken when the results window cannot open.
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/day_number.hpp"
#include "data/restaurant_table.hpp"
#include "platform/clock.hpp"
#include "tests/support/door_core/door_directory.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using search::PreferenceSet;
using test_support::MakeRestaurant;
using test_support::Mode;
using test_support::RunUntilExit;
using test_support::ToolkitSession;

// Preferences for food 1 (Italian), nothing else.
constexpr char kItalianOnly[] = "1\r\r\r\r";
// It ends each key string it is used in, so no bytes follow that could turn it into a cursor key,
// and the picker takes it as cancel.
constexpr char kEscape[] = "\x1b";

class SearchTest : public ToolkitSession {
 protected:
  // This also runs after a failed ASSERT, so the fixed day of the listing test cannot carry over
  // into the next test in the same process.
  void TearDown() override {
    platform::SetClockForTest(0);
    ToolkitSession::TearDown();
  }
  // Runs the search on the keys; true when it returned (the keys did not run out).
  bool Search(const std::string& keys) {
    TypeKeys(keys);
    return RunUntilExit([] { search::SearchRestaurants(); }) == -1;
  }
  // The list is read from slot 1, as slot 0 holds no match: with a count of 3 this copies slots 1
  // to 3.
  std::vector<int16_t> Matches() const {
    return std::vector<int16_t>(data::MatchList + 1, data::MatchList + 1 + data::MatchCount);
  }
  test_support::DoorDirectory door;
};

// Three Italian restaurants and two others, the Italian ones at 1, 3 and 5.
std::vector<data::RestaurantRecord> ThreeItalianTwoOthers() {
  return {MakeRestaurant("Roma", 1), MakeRestaurant("Athens", 2), MakeRestaurant("Napoli", 1),
          MakeRestaurant("Diner", 4), MakeRestaurant("Milano", 1)};
}

// The keys answer the five preferences but not the level question, so the search is still waiting
// with its window up. Each restaurant gets four points for the preferences not given and the
// Italian ones a fifth, hence 3 at level 5 and all 5 from level 4 down.
TEST_F(SearchTest, TheResultsWindowShowsTheFiveLevelCounts) {
  door.LoadRestaurants(ThreeItalianTwoOthers());
  ASSERT_FALSE(Search(kItalianOnly));
  const std::string expected[] = {
      "3 Restaurants match 5/5 of your preferences.",
      "5 Restaurants match 4/5 (or more) of your preferences.",
      "5 Restaurants match 3/5 (or more) of your preferences.",
      "5 Restaurants match 2/5 (or more) of your preferences.",
      "5 Restaurants match 1/5 (or more) of your preferences.",
  };
  for (int i = 0; i < 5; ++i) {
    // RowText is indexed from 0 while At counts columns from 1, so index 11 here is column 12 in
    // the attribute checks below.
    EXPECT_EQ(Screen().RowText(10 + i).substr(11, expected[i].size()), expected[i]) << i;
  }
  EXPECT_EQ(Screen().RowText(15).substr(16, 46), "Which list would you like to see? (5,4,3,2,1) ");
  EXPECT_NE(Screen().RowText(9).find("Your search results are:"), std::string::npos);
  // The count and the fraction in bright white, the rest in bright magenta, the question in yellow.
  EXPECT_EQ(Screen().At(10, 12).attribute, 15);
  EXPECT_EQ(Screen().At(10, 14).attribute, 13);
  EXPECT_EQ(Screen().At(10, 32).attribute, 15);
  EXPECT_EQ(Screen().At(10, 36).attribute, 13);
  EXPECT_EQ(Screen().At(15, 17).attribute, 14);
}

TEST_F(SearchTest, TheChosenLevelFillsTheMatchListInFileOrder) {
  door.LoadRestaurants(ThreeItalianTwoOthers());
  // The sixth key answers the level question; Esc then goes to the picker, which would otherwise
  // wait for more keys.
  ASSERT_TRUE(Search(std::string(kItalianOnly) + "5" + kEscape));
  EXPECT_EQ(Matches(), (std::vector<int16_t>{1, 3, 5}));
  EXPECT_EQ(data::MatchCount, 3);
  // The picker opened on the new list, with its first match highlighted.
  ASSERT_TRUE(Search(std::string(kItalianOnly) + "4\r"));
  EXPECT_EQ(Matches(), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(data::CurrentRestaurant, 1);
}

TEST_F(SearchTest, OnlyTheRestaurantsOfTheLevelAreListedAndTheRestOfTheListIsZero) {
  std::vector<data::RestaurantRecord> records;
  for (int k = 1; k <= 9; ++k)
    records.push_back(MakeRestaurant(("R" + std::to_string(k)).c_str(), k == 2 || k == 7 ? 6 : 3));
  door.LoadRestaurants(records);
  // Filling every slot with 42 first makes any entry that the search fails to clear show up in the
  // loop below.
  std::fill(std::begin(data::MatchList), std::end(data::MatchList), int16_t{42});
  ASSERT_TRUE(Search(std::string("6\r\r\r\r") + "5" + kEscape));
  EXPECT_EQ(data::MatchCount, 2);
  EXPECT_EQ(data::MatchList[1], 2);
  EXPECT_EQ(data::MatchList[2], 7);
  for (int slot = 0; slot <= data::TableCapacity; ++slot) {
    if (slot != 1 && slot != 2) {
      EXPECT_EQ(data::MatchList[slot], 0) << slot;
    }
  }
}

TEST_F(SearchTest, AListingCountsOnItsLastDayAndNotAfter) {
  platform::SetClockForTest(1718870400);  // 20 June 2024, midday UTC
  // The clock has to be set before this line, because the last days of the records are derived
  // from the fixed date.
  const int32_t today = data::ListingDay(data::Today());
  door.LoadRestaurants({MakeRestaurant("Yesterday", 1, 1, 2, 1, 2, "PIZZA", today - 1),
                        MakeRestaurant("Today", 1, 1, 2, 1, 2, "PIZZA", today),
                        MakeRestaurant("Never set", 1, 1, 2, 1, 2, "PIZZA", 0)});
  // With no preference given, a current listing scores 5 and an expired one 0, so even level 1,
  // the lowest, leaves out the expired ones.
  ASSERT_TRUE(Search(std::string("\r\r\r\r\r") + "1" + kEscape));
  EXPECT_EQ(search::MatchScore[1], 0);
  EXPECT_EQ(search::MatchScore[2], 5);
  EXPECT_EQ(search::MatchScore[3], 0);
  EXPECT_EQ(Matches(), (std::vector<int16_t>{2}));
  // A day later the last one has gone too.
  platform::SetClockForTest(1718870400 + 86400);
  // The table is not loaded again: the same records are scored against the new day, and the
  // listing that scored 5 above drops out.
  ASSERT_TRUE(Search(std::string("\r\r\r\r\r") + "1" + kEscape));
  EXPECT_EQ(data::MatchCount, 0);
}

struct ScoreCase {
  const char* name;
  PreferenceSet preferences;
  uint16_t food, seating, smoking, price, attire;
  int16_t score;
};

// A given preference must equal the field exactly. In the fourth case 1,3,2,4,2 against 1,2,1,3,2
// agrees only in the first and last places, giving 2; in the last case price 5 does not match 6,
// leaving the four points for preferences not given.
TEST(ScoreRestaurant, OnePointPerPreferenceMetOrNotGiven) {
  const ScoreCase cases[] = {
      {"no preferences", {0, 0, 0, 0, 0}, 1, 2, 1, 3, 2, 5},
      {"all met", {1, 2, 1, 3, 2}, 1, 2, 1, 3, 2, 5},
      {"none met", {2, 3, 2, 4, 1}, 1, 2, 1, 3, 2, 0},
      {"food and attire met", {1, 3, 2, 4, 2}, 1, 2, 1, 3, 2, 2},
      {"a field of 0 meets no given preference", {1, 1, 1, 1, 1}, 0, 0, 0, 0, 0, 0},
      {"price 6 only without a price preference", {0, 0, 0, 5, 0}, 1, 1, 1, 6, 1, 4},
  };
  for (const ScoreCase& c : cases) {
    data::RestaurantRecord record = MakeRestaurant("X", c.food, c.seating, c.smoking, c.price, c.attire);
    EXPECT_EQ(search::ScoreRestaurant(record, c.preferences, 100), c.score) << c.name;
  }
}

TEST_F(SearchTest, WithoutTheResultsWindowTheListHoldsEveryRestaurant) {
  StartSession(Mode::kPlain);
  door.LoadRestaurants(ThreeItalianTwoOthers());
  // A count that differs from the five loaded restaurants shows that this path rewrites the list
  // but leaves the count as it was.
  data::MatchCount = 2;
  ASSERT_TRUE(Search(""));
  EXPECT_EQ(data::MatchCount, 2);
  for (int16_t k = 1; k <= 5; ++k) EXPECT_EQ(data::MatchList[k], k);
  EXPECT_EQ(data::MatchList[6], 0);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(SearchTest, NoRestaurantsGiveZeroCountsAndTheEmptyPicker) {
  door.LoadRestaurants({});
  ASSERT_FALSE(Search("\r\r\r\r\r"));
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(Screen().RowText(row).substr(11, 2), "0 ") << row;
  // The added 3 answers the level question, which is accepted even with a count of 0; the search
  // then waits inside the picker, so it has still not returned.
  ASSERT_FALSE(Search("\r\r\r\r\r3"));
  EXPECT_EQ(Screen().RowText(12).substr(15, 27), "...no restaurants match... ");
}

}  // namespace
