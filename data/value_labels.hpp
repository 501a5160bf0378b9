// The value-label tables: the texts of the coded fields of a restaurant
// record. Value v (from 1) stands for entry v; 0 and values beyond a table
// carry no label. The flag words' tables name their bits the same way.
// Pure constant data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace data {

struct LabelTable {
  std::span<const char* const> texts;  // entry v at index v - 1
  // Number of entries, the highest value that has a label.
  constexpr int16_t Count() const { return static_cast<int16_t>(texts.size()); }
};

inline constexpr const char* kFoodTypeTexts[] = {"Italian", "Greek", "Spanish", "American", "Seafood",
                                                 "Chinese", "Deli",  "Bakery",  "Bar"};
inline constexpr const char* kPriceRangeTexts[] = {"$1 - $3", "$3 - $5", "$6 - $10", "$11 - $20", "$20 - $50", "$50+"};
inline constexpr const char* kSeatingSizeTexts[] = {"1 - 25", "26 - 50", "51 - 100", "100 - 200", "200+"};
inline constexpr const char* kYesNoTexts[] = {"Yes", "No"};
inline constexpr const char* kAttireTexts[] = {"Formal", "Casual"};

inline constexpr LabelTable FoodTypeLabels{kFoodTypeTexts};
inline constexpr LabelTable PriceRangeLabels{kPriceRangeTexts};
inline constexpr LabelTable SeatingSizeLabels{kSeatingSizeTexts};
inline constexpr LabelTable YesNoLabels{kYesNoTexts};
inline constexpr LabelTable AttireLabels{kAttireTexts};

// The words of the flag words' bits: bit b (from 0) is entry b + 1.
inline constexpr const char* kPaymentFlagTexts[] = {"Visa", "MC", "American Express"};
inline constexpr const char* kServiceFlagTexts[] = {"Dine In", "Carry Out", "Delivery"};
inline constexpr const char* kMealFlagTexts[] = {"Breakfast", "Lunch", "Dinner"};

inline constexpr LabelTable PaymentFlagLabels{kPaymentFlagTexts};
inline constexpr LabelTable ServiceFlagLabels{kServiceFlagTexts};
inline constexpr LabelTable MealFlagLabels{kMealFlagTexts};

// The label of a value, or null for 0, a negative value or one beyond the table.
constexpr const char* LabelFor(const LabelTable& table, int value) {
  if (value < 1 || value > table.Count()) return nullptr;
  return table.texts[static_cast<size_t>(value - 1)];
}

// The value whose label equals the text (ignoring case), 0 when none does.
int16_t ValueForLabel(const LabelTable& table, std::string_view text);

}  // namespace data
