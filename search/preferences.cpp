// Preference entry: the preference window, its value box and its five
// questions. Uses the toolkit's windows, output and keys only.
#include "search/preferences.hpp"

#include "door_core/screen_style.hpp"
#include "toolkit/door_toolkit.hpp"

namespace search {
namespace {

// One question of the preference window.
struct Question {
  const char* prompt;
  const char* accepted_keys;
  int16_t label_count;
  const data::LabelTable& labels;
  PreferencePosition position;
};

// The questions in the order they are asked; the price question offers only
// the first five price ranges.
const Question kQuestions[] = {
    {"Food Type: ", "0123456789\n\r", 9, data::FoodTypeLabels, kFoodTypePreference},
    {"Price Range: ", "012345\n\r", 5, data::PriceRangeLabels, kPriceRangePreference},
    {"Seating Size: ", "012345\n\r", 5, data::SeatingSizeLabels, kSeatingSizePreference},
    {"Smoking Allowed: ", "012\n\r", 2, data::YesNoLabels, kSmokingPreference},
    {"Attire Required: ", "012\n\r", 2, data::AttireLabels, kAttirePreference},
};

// Blanks that cover one row of the value box's inside (13 columns).
constexpr const char* kBlankBoxRow = "             ";
constexpr int kFirstValueRow = 9;
// The questions' window, and the box inside it where the values are listed.
constexpr door::WindowFrame kPreferenceFrame{10, 7, 70, 19};
constexpr door::WindowFrame kValuesBox{55, 8, 69, 18};
constexpr int kValueColumn = 56;

}  // namespace

// Asks the questions in their window; all zeros when the window will not open.
PreferenceSet EnterPreferences() {
  PreferenceSet answers{};
  PopupWindow* window =
      door::OpenWindow(kPreferenceFrame, "Please Enter Your Preferences", door::DialogColours(door::kBrightCyan));
  if (window == nullptr) return answers;
  DoorSetColour(door::kYellow, door::kBlack);
  DoorDrawBox(kValuesBox.left, kValuesBox.top, kValuesBox.right, kValuesBox.bottom);
  DoorSetColour(door::kBrightBlue, door::kBlack);
  DoorSetCursor(8, 13);
  DoorDisplayString("0 for No Preference");
  int16_t number = 1;
  for (const Question& question : kQuestions) {
    answers[question.position] =
        AskPreference(number++, question.label_count, question.accepted_keys, question.prompt, question.labels);
  }
  DoorWindowRemove(window);
  return answers;
}

// Lists the values, asks, echoes the answer and clears the list again.
int16_t AskPreference(int16_t question, int16_t label_count, const char* accepted_keys, const char* prompt,
                      const data::LabelTable& labels) {
  DoorSetColour(door::kBrightCyan, door::kBlack);
  for (int i = 1; i <= label_count; ++i) {
    const char* label = data::LabelFor(labels, i);
    DoorSetCursor(kFirstValueRow - 1 + i, kValueColumn);
    DoorPrintf("%d: %s", i, label != nullptr ? label : "");
  }
  DoorSetCursor(9 + question, 12);
  DoorSetColour(door::kBrightMagenta, door::kBlack);
  DoorDisplayString(prompt);
  int value = DoorGetAnswer(accepted_keys) - '0';
  if (value < 0) value = 0;  // Enter: no preference
  DoorPrintf("%d", value);
  for (int i = 1; i <= label_count; ++i) {
    DoorSetCursor(kFirstValueRow - 1 + i, kValueColumn);
    DoorDisplayString(kBlankBoxRow);
  }
  return static_cast<int16_t>(value);
}

}  // namespace search
