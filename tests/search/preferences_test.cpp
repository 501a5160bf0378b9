// Preference entry: the order of the answers in the set, Enter as no
// preference, the window as the caller sees it while a question waits, keys
// outside a question's set, and the window that cannot open.
#include "search/preferences.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

using search::PreferenceSet;
using test_support::Mode;
using test_support::RunUntilExit;
using test_support::ToolkitSession;

class PreferencesTest : public ToolkitSession {
 protected:
  // Runs the preference window on the keys; the set, or nothing when the
  // keys ran out before the last question (the screen then shows the
  // question that was waiting).
  bool Enter(const std::string& keys, PreferenceSet* answers) {
    TypeKeys(keys);
    return RunUntilExit([&] { *answers = search::EnterPreferences(); }) == -1;
  }
  std::string Row(int row, int first, int last) const {
    return Screen().RowText(row).substr(first - 1, last - first + 1);
  }
};

TEST_F(PreferencesTest, AnswersLandInFoodSeatingSmokingPriceAttireOrder) {
  PreferenceSet answers{};
  ASSERT_TRUE(Enter("32412", &answers));
  EXPECT_EQ(answers, (PreferenceSet{3, 4, 1, 2, 2}));
}

TEST_F(PreferencesTest, EnterAndLineFeedMeanNoPreference) {
  PreferenceSet answers{9, 9, 9, 9, 9};
  // Carriage returns and line feeds alone; a CR LF pair is one Enter.
  ASSERT_TRUE(Enter("\r\n\n\r\r\n\n", &answers));
  EXPECT_EQ(answers, (PreferenceSet{0, 0, 0, 0, 0}));
}

TEST_F(PreferencesTest, KeysOutsideTheQuestionsSetAreIgnored) {
  PreferenceSet answers{};
  // 7 at the smoking question and 6 at the price question wait on.
  ASSERT_TRUE(Enter("96\r5x7\r2", &answers));
  EXPECT_EQ(answers, (PreferenceSet{9, 5, 0, 0, 2}));
}

TEST_F(PreferencesTest, TheWindowWhileTheLastQuestionWaits) {
  PreferenceSet answers{};
  ASSERT_FALSE(Enter("\r52\r", &answers));
  EXPECT_EQ(Row(7, 10, 70).substr(0, 1), "\xda");
  EXPECT_NE(Screen().RowText(7).find("Please Enter Your Preferences"), std::string::npos);
  EXPECT_EQ(Row(8, 13, 31), "0 for No Preference");
  EXPECT_EQ(Row(10, 12, 23), "Food Type: 0");
  EXPECT_EQ(Row(11, 12, 25), "Price Range: 5");
  EXPECT_EQ(Row(12, 12, 26), "Seating Size: 2");
  EXPECT_EQ(Row(13, 12, 29), "Smoking Allowed: 0");
  EXPECT_EQ(Row(14, 12, 28), "Attire Required: ");
  // Only the attire values are listed; the earlier lists were blanked.
  EXPECT_EQ(Row(9, 56, 68), "1: Formal    ");
  EXPECT_EQ(Row(10, 56, 68), "2: Casual    ");
  for (int row = 11; row <= 17; ++row) EXPECT_EQ(Row(row, 56, 68), std::string(13, ' ')) << row;
  // The yellow box around the list, the magenta prompts and answers, the cyan values.
  EXPECT_EQ(Screen().At(8, 55).character, 0xda);
  EXPECT_EQ(Screen().At(18, 69).character, 0xd9);
  EXPECT_EQ(Screen().At(8, 55).attribute, 14);
  EXPECT_EQ(Screen().At(8, 13).attribute, 9);
  EXPECT_EQ(Screen().At(11, 25).attribute, 13);
  EXPECT_EQ(Screen().At(9, 56).attribute, 11);
}

TEST_F(PreferencesTest, TheFoodQuestionFillsTheBox) {
  PreferenceSet answers{};
  ASSERT_FALSE(Enter("", &answers));
  const char* expected[] = {"1: Italian", "2: Greek", "3: Spanish", "4: American", "5: Seafood",
                            "6: Chinese", "7: Deli",  "8: Bakery",  "9: Bar"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(Screen().RowText(9 + i).substr(55, 13), (std::string(expected[i]) + "             ").substr(0, 13));
  }
}

TEST_F(PreferencesTest, ThePriceQuestionNeverOffersTheSixthRange) {
  PreferenceSet answers{};
  ASSERT_FALSE(Enter("1", &answers));
  EXPECT_EQ(Row(13, 56, 68), "5: $20 - $50 ");
  EXPECT_EQ(Row(14, 56, 68), std::string(13, ' '));
}

TEST_F(PreferencesTest, NoWindowAsksNothingAndGivesNoPreferences) {
  StartSession(Mode::kPlain);
  TypeKeys("12121");
  PreferenceSet answers{5, 5, 5, 5, 5};
  EXPECT_EQ(RunUntilExit([&] { answers = search::EnterPreferences(); }), -1);
  EXPECT_EQ(answers, (PreferenceSet{0, 0, 0, 0, 0}));
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(line->keys_taken, 0u);
}

}  // namespace
