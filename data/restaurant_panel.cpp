// The current-restaurant panel, drawn through the toolkit's output
// operations only. Coded values without a label show nothing.
#include "data/restaurant_panel.hpp"

#include "data/restaurant_table.hpp"
#include "data/value_labels.hpp"
#include "toolkit/door_toolkit.hpp"

namespace data {

namespace {

constexpr int kPanelForeground = 15;  // white
constexpr int kPanelBackground = 0;   // black

// A word lit over its grey legend when its flag bit is set.
struct FlagWord {
  int row;
  int column;
  uint16_t bit;
  const char* text;
};

constexpr FlagWord kMealWords[] = {{18, 52, MealBreakfast, kMealFlagTexts[0]},
                                   {18, 64, MealLunch, kMealFlagTexts[1]},
                                   {18, 72, MealDinner, kMealFlagTexts[2]}};
constexpr FlagWord kServiceWords[] = {{19, 51, ServiceDineIn, kServiceFlagTexts[0]},
                                      {19, 60, ServiceCarryOut, kServiceFlagTexts[1]},
                                      {19, 71, ServiceDelivery, kServiceFlagTexts[2]}};
constexpr FlagWord kPaymentWords[] = {{20, 52, PaymentVisa, kPaymentFlagTexts[0]},
                                      {20, 58, PaymentMasterCard, kPaymentFlagTexts[1]},
                                      {20, 62, PaymentAmericanExpress, kPaymentFlagTexts[2]}};

// Writes a text at a position.
void WriteAt(int row, int column, const char* text) {
  DoorSetCursor(row, column);
  DoorDisplayString(text);
}

// Writes the label of a coded value, or nothing when the value has none.
void WriteLabelAt(int row, int column, const LabelTable& table, uint16_t value) {
  const char* label = LabelFor(table, value);
  if (label == nullptr) return;
  WriteAt(row, column, label);
}

// Lights the words of one legend line whose bits are set.
template <size_t N>
void WriteFlagWords(const FlagWord (&words)[N], uint16_t flags) {
  for (const FlagWord& word : words) {
    if (flags & word.bit) WriteAt(word.row, word.column, word.text);
  }
}

// Writes a part of the phone number with its exact length: the stored
// characters are sent as they are, terminated or not.
void WritePhonePart(int column, const char* digits, size_t length) {
  DoorSetCursor(6, column);
  DoorDisplay(digits, length, true);
}

}  // namespace

// Writes every value of the restaurant at its place on the main screen.
void ShowCurrentRestaurant(int16_t restaurant) {
  if (restaurant < 1 || restaurant > RestaurantCount) return;
  const RestaurantRecord& record = RestaurantTable[restaurant];
  DoorSetColour(kPanelForeground, kPanelBackground);
  WriteAt(5, 24, record.Name);
  WriteAt(6, 28, "(   )    -    ");
  WritePhonePart(29, record.PhoneNumber, 3);
  WritePhonePart(34, record.PhoneNumber + 3, 3);
  WritePhonePart(38, record.PhoneNumber + 6, 4);
  WriteLabelAt(18, 17, YesNoLabels, record.Reservations);
  WriteLabelAt(19, 10, AttireLabels, record.Attire);
  WriteLabelAt(20, 12, FoodTypeLabels, record.FoodType);
  WriteLabelAt(18, 40, PriceRangeLabels, record.PriceRange);
  WriteLabelAt(19, 41, SeatingSizeLabels, record.SeatingSize);
  WriteLabelAt(20, 36, YesNoLabels, record.Smoking);
  WriteFlagWords(kMealWords, record.MealFlags);
  WriteFlagWords(kServiceWords, record.ServiceFlags);
  WriteFlagWords(kPaymentWords, record.PaymentFlags);
}

}  // namespace data
