// The panel's texts: the stored characters as they are (the phone's parts
// terminated or not), the labels of the coded values, the words of the set
// flags over their grey legends.
#include "data/restaurant_panel_texts.hpp"

#include <cstring>

#include "data/value_labels.hpp"

namespace data {
namespace {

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

void Add(PanelTexts& panel, int row, int column, const char* text, size_t length) {
  if (panel.count < panel.texts.size()) panel.texts[panel.count++] = PanelText{row, column, text, length};
}

void AddString(PanelTexts& panel, int row, int column, const char* text) {
  Add(panel, row, column, text, std::strlen(text));
}

// The label of a coded value, or nothing when the value has none.
void AddLabel(PanelTexts& panel, int row, int column, const LabelTable& table, uint16_t value) {
  if (const char* label = LabelFor(table, value)) AddString(panel, row, column, label);
}

// The words of one legend line whose bits are set.
template <size_t N>
void AddFlagWords(PanelTexts& panel, const FlagWord (&words)[N], uint16_t flags) {
  for (const FlagWord& word : words) {
    if (flags & word.bit) AddString(panel, word.row, word.column, word.text);
  }
}

}  // namespace

PanelTexts PanelTextsOf(const RestaurantRecord& record) {
  PanelTexts panel;
  AddString(panel, 5, 24, record.Name);
  AddString(panel, 6, 28, "(   )    -    ");
  Add(panel, 6, 29, record.PhoneNumber, 3);
  Add(panel, 6, 34, record.PhoneNumber + 3, 3);
  Add(panel, 6, 38, record.PhoneNumber + 6, 4);
  AddLabel(panel, 18, 17, YesNoLabels, record.Reservations);
  AddLabel(panel, 19, 10, AttireLabels, record.Attire);
  AddLabel(panel, 20, 12, FoodTypeLabels, record.FoodType);
  AddLabel(panel, 18, 40, PriceRangeLabels, record.PriceRange);
  AddLabel(panel, 19, 41, SeatingSizeLabels, record.SeatingSize);
  AddLabel(panel, 20, 36, YesNoLabels, record.Smoking);
  AddFlagWords(panel, kMealWords, record.MealFlags);
  AddFlagWords(panel, kServiceWords, record.ServiceFlags);
  AddFlagWords(panel, kPaymentWords, record.PaymentFlags);
  return panel;
}

}  // namespace data
