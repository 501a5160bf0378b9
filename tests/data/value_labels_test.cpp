// The value-label tables: exact texts, bounds, reverse look-up.
#include "data/value_labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data::LabelFor;

// Values count from 1 and Count() is the last valid one. Each must have a label, because a string
// cannot be built from the null pointer that LabelFor returns outside the range.
std::vector<std::string> AllLabels(const data::LabelTable& table) {
  std::vector<std::string> texts;
  for (int v = 1; v <= table.Count(); ++v) texts.emplace_back(LabelFor(table, v));
  return texts;
}

TEST(ValueLabels, TablesHoldTheDoorsTextsInValueOrder) {
  using V = std::vector<std::string>;
  // The position is the value stored in a record: "Italian" is 1, "Bar" is 9. Reordering a table
  // would change what existing records mean.
  EXPECT_EQ(AllLabels(data::FoodTypeLabels),
            (V{"Italian", "Greek", "Spanish", "American", "Seafood", "Chinese", "Deli", "Bakery", "Bar"}));
  EXPECT_EQ(AllLabels(data::PriceRangeLabels), (V{"$1 - $3", "$3 - $5", "$6 - $10", "$11 - $20", "$20 - $50", "$50+"}));
  EXPECT_EQ(AllLabels(data::SeatingSizeLabels), (V{"1 - 25", "26 - 50", "51 - 100", "100 - 200", "200+"}));
  EXPECT_EQ(AllLabels(data::YesNoLabels), (V{"Yes", "No"}));
  EXPECT_EQ(AllLabels(data::AttireLabels), (V{"Formal", "Casual"}));
}

TEST(ValueLabels, ValuesOutsideATableHaveNoLabel) {
  const data::LabelTable* tables[] = {&data::FoodTypeLabels, &data::PriceRangeLabels, &data::SeatingSizeLabels,
                                      &data::YesNoLabels, &data::AttireLabels};
  for (const data::LabelTable* table : tables) {
    // Checks both edges of the range 1 to Count(). With two labels, 2 still has a text while 0 and
    // 3 give null.
    EXPECT_EQ(LabelFor(*table, 0), nullptr);
    EXPECT_EQ(LabelFor(*table, -1), nullptr);
    EXPECT_EQ(LabelFor(*table, table->Count() + 1), nullptr);
    EXPECT_EQ(LabelFor(*table, 65535), nullptr);
    EXPECT_NE(LabelFor(*table, table->Count()), nullptr);
  }
}

TEST(ValueLabels, LabelTextsLeadBackToTheirValues) {
  EXPECT_EQ(data::ValueForLabel(data::PriceRangeLabels, "$50+"), 6);
  // Letter case is ignored in the look-up.
  EXPECT_EQ(data::ValueForLabel(data::FoodTypeLabels, "seafood"), 5);
  EXPECT_EQ(data::ValueForLabel(data::SeatingSizeLabels, "100 - 200"), 4);
  // Blanks do count: without them the text matches nothing. The result is then 0, which no label
  // has as its value.
  EXPECT_EQ(data::ValueForLabel(data::SeatingSizeLabels, "100-200"), 0);
  EXPECT_EQ(data::ValueForLabel(data::YesNoLabels, ""), 0);
}

}  // namespace
