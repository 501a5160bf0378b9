// Preference entry: the window that asks the caller's five preferences, one
// key each, and the set of answers it returns. Touches the screen and the
// keyboard through the toolkit only.
#pragma once

#include <array>
#include <cstdint>

#include "data/value_labels.hpp"

namespace search {

// The caller's five answers, in the order food type, seating size, smoking,
// price range, attire; 0 means no preference, any other value is a label
// number of the table that the field uses.
using PreferenceSet = std::array<int16_t, 5>;

// Positions of the preferences inside a PreferenceSet.
enum PreferencePosition : int {
  kFoodTypePreference,
  kSeatingSizePreference,
  kSmokingPreference,
  kPriceRangePreference,
  kAttirePreference
};

// Opens the preference window, asks the five questions and returns the
// answers. When the window cannot be opened nothing is asked and the set is
// all zeros (no preference at all).
PreferenceSet EnterPreferences();

// Asks question 1 to 5 inside the open preference window: lists the first
// label_count entries of the table in the box, shows the prompt on the
// question's row and waits for one of the accepted keys. Returns the digit
// typed, 0 for Enter (0 to label_count).
int16_t AskPreference(int16_t question, int16_t label_count, const char* accepted_keys, const char* prompt,
                      const data::LabelTable& labels);

}  // namespace search
