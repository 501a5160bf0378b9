// The current-restaurant panel: exact bytes to the caller and the screen it
// leaves over the main screen's labels and grey legends.
#include "data/restaurant_panel.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "data/restaurant_table.hpp"
#include "tests/support/toolkit/toolkit_session.hpp"

namespace {

// The main screen's part that the panel writes over: the labels of rows 5,
// 6 and 18-20 in grey and the three legends in dark grey.
void DrawPanelBackground() {
  // Colour 7 on 0 is attribute 0x07 and the legends' colour 8 is 0x08. The panel writes its values
  // in 0x0F, so a cell's attribute tells who wrote it last.
  DoorSetColour(7, 0);
  DoorSetCursor(5, 3);
  DoorDisplayString("Current Restaurant: ");
  DoorSetCursor(6, 3);
  DoorDisplayString("Restaurant Phone Number: ");
  DoorSetCursor(18, 3);
  // One string carries both labels of a row. From column 3, "Reservations:" ends at column 15 and
  // eleven blanks put "Price Range:" at column 27, which leaves column 17 free for the first value
  // and column 40 for the second.
  DoorDisplayString("Reservations:           Price Range:");
  DoorSetCursor(19, 3);
  DoorDisplayString("Dress:                  Seating Size:");
  DoorSetCursor(20, 3);
  DoorDisplayString("Cuisine:                Smoking:");
  DoorSetColour(8, 0);
  DoorSetCursor(18, 52);
  DoorDisplayString("Breakfast   Lunch   Dinner");
  // This legend is 28 characters wide and the other two are 26, so it starts one column further
  // left: it fills columns 51 to 78, the others 52 to 77.
  DoorSetCursor(19, 51);
  DoorDisplayString("Dine in  Carry out  Delivery");
  DoorSetCursor(20, 52);
  DoorDisplayString("Visa  MC  American Express");
}

// A blank row of 80 columns with texts placed at their columns.
std::string Row(std::initializer_list<std::pair<int, std::string>> placed) {
  std::string row(80, ' ');
  // Screen columns count from 1 and string positions from 0, so column 24 is position 23. The
  // replaced stretch is as long as the text, which keeps the row at 80; a text running past column
  // 80 would lengthen it and fail the comparison.
  for (const auto& [column, text] : placed) row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

// Gives each test two restaurants at opposite ends of what the panel handles: number 1 has a label
// for each code and its flags set, number 2 has codes without labels and its flags left clear. The
// table is global, so both records are cleared before they are filled.
class PanelTest : public test_support::ToolkitSession {
 protected:
  void SetUp() override {
    ToolkitSession::SetUp();
    data::RestaurantCount = 2;
    data::RestaurantRecord& full = data::RestaurantTable[1];
    full = data::RestaurantRecord{};
    std::strcpy(full.Name, "Mama Rosa's Trattoria");
    // The ten digits go in without a terminator, so the panel has to take the number by length: 3,
    // 3 and 4 digits.
    std::memcpy(full.PhoneNumber, "3125550123", 10);
    full.Reservations = 1;
    full.Attire = 2;
    full.FoodType = 9;
    full.PriceRange = 6;
    full.SeatingSize = 5;
    full.Smoking = 2;
    full.MealFlags = 0xFFFF;  // bits above 2 change nothing
    full.ServiceFlags = 7;
    full.PaymentFlags = 7;
    data::RestaurantRecord& bare = data::RestaurantTable[2];
    bare = data::RestaurantRecord{};
    // 49 characters is the longest name a record holds; the terminator after them comes from
    // clearing the record.
    std::memset(bare.Name, 'N', 49);
    std::memcpy(bare.PhoneNumber, "8005550199", 10);
    bare.Reservations = 0;
    // 3, 10 and 7 are one above the codes that restaurant 1 uses for "Casual", "Bar" and "$50+".
    // They check that a code past the last label shows nothing instead of reading beyond the
    // labels.
    bare.Attire = 3;
    bare.FoodType = 10;
    bare.PriceRange = 7;
    bare.SeatingSize = 65535;
    bare.Smoking = 0;
  }
};

TEST_F(PanelTest, RestaurantZeroDrawsNothing) {
  DrawPanelBackground();
  // Drops the background's bytes, so that the check below sees what the panel calls send and
  // nothing else.
  TakeSent();
  std::string before = Screen().TextDump() + Screen().AttributeDump();
  data::ShowCurrentRestaurant(0);
  data::ShowCurrentRestaurant(3);  // beyond the loaded restaurants
  data::ShowCurrentRestaurant(-1);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Screen().TextDump() + Screen().AttributeDump(), before);
}

TEST_F(PanelTest, SendsEveryValueAtItsPlaceInWhite) {
  DoorSetColour(7, 0);
  TakeSent();
  DoorSetColour(15, 0);
  // The bytes of a colour change depend on the colour in effect before it. The change from grey to
  // white is recorded here, then grey is set again, so the panel starts from the same state and
  // must send the same bytes.
  std::string white = TakeSent();
  DoorSetColour(7, 0);
  TakeSent();

  data::ShowCurrentRestaurant(1);
  // White is set once, ahead of the name. The phone number's punctuation goes out first as a mask
  // from column 28, then the digits fill its gaps at columns 29, 34 and 38.
  EXPECT_EQ(TakeSent(), white +
                            "\x1b[5;24HMama Rosa's Trattoria"
                            "\x1b[6;28H(   )    -    "
                            "\x1b[6;29H312\x1b[6;34H555\x1b[6;38H0123"
                            "\x1b[18;17HYes\x1b[19;10HCasual\x1b[20;12HBar"
                            "\x1b[18;40H$50+\x1b[19;41H200+\x1b[20;36HNo"
                            "\x1b[18;52HBreakfast\x1b[18;64HLunch\x1b[18;72HDinner"
                            "\x1b[19;51HDine In\x1b[19;60HCarry Out\x1b[19;71HDelivery"
                            "\x1b[20;52HVisa\x1b[20;58HMC\x1b[20;62HAmerican Express");
}

TEST_F(PanelTest, EveryFlagLightsEveryLegendWord) {
  DrawPanelBackground();
  data::ShowCurrentRestaurant(1);
  const toolkit::ScreenModel& screen = Screen();
  EXPECT_EQ(screen.RowText(5), Row({{3, "Current Restaurant: "}, {24, "Mama Rosa's Trattoria"}}));
  EXPECT_EQ(screen.RowText(6), Row({{3, "Restaurant Phone Number: "}, {28, "(312) 555-0123"}}));
  EXPECT_EQ(
      screen.RowText(18),
      Row({{3, "Reservations:"}, {17, "Yes"}, {27, "Price Range:"}, {40, "$50+"}, {52, "Breakfast   Lunch   Dinner"}}));
  // The panel writes "Dine In" and "Carry Out" where the legend has "Dine in" and "Carry out", so
  // the text alone shows that the words were written again.
  EXPECT_EQ(
      screen.RowText(19),
      Row({{3, "Dress:"}, {10, "Casual"}, {27, "Seating Size:"}, {41, "200+"}, {51, "Dine In  Carry Out  Delivery"}}));
  EXPECT_EQ(screen.RowText(20),
            Row({{3, "Cuisine:"}, {12, "Bar"}, {27, "Smoking:"}, {36, "No"}, {52, "Visa  MC  American Express"}}));
  // The lit words are white on black; the blanks between them keep the legend's grey.
  auto lit = [](int cells) { return std::string(static_cast<size_t>(cells), 'F'); };
  auto grey = [](int cells) { return std::string(static_cast<size_t>(cells), '8'); };
  // The low hex digit of each cell's attribute over "Breakfast   Lunch   Dinner".
  std::string row_18;
  const std::string dump = screen.AttributeDump(18, 18);
  // The dump has two hex digits for each cell, so the low digit of column 52 is at position 2 * 51
  // + 1 = 103.
  for (int column = 52; column <= 77; ++column) row_18 += dump[static_cast<size_t>(2 * (column - 1) + 1)];
  EXPECT_EQ(row_18, lit(9) + grey(3) + lit(5) + grey(3) + lit(6));
  EXPECT_EQ(screen.At(20, 77).attribute, 0x0F);
  EXPECT_EQ(screen.At(6, 28).attribute, 0x0F);
  EXPECT_EQ(screen.At(6, 41).attribute, 0x0F);
}

TEST_F(PanelTest, NoFlagsAndCodesWithoutLabelsShowNothingButNameAndPhone) {
  DrawPanelBackground();
  // Taken before the call, to show afterwards that no cell of rows 18 to 20 changed colour, blanks
  // included.
  std::string legends_before = Screen().AttributeDump(18, 20);
  data::ShowCurrentRestaurant(2);
  const toolkit::ScreenModel& screen = Screen();
  // A name of 49 characters ends at column 72.
  EXPECT_EQ(screen.RowText(5), Row({{3, "Current Restaurant: "}, {24, std::string(49, 'N')}}));
  EXPECT_EQ(screen.At(5, 72).character, 'N');
  EXPECT_EQ(screen.RowText(6), Row({{3, "Restaurant Phone Number: "}, {28, "(800) 555-0199"}}));
  EXPECT_EQ(screen.RowText(18), Row({{3, "Reservations:           Price Range:"}, {52, "Breakfast   Lunch   Dinner"}}));
  // The legend's own "Dine in" and "Carry out" are still there, so the panel did not write over
  // these words.
  EXPECT_EQ(screen.RowText(19),
            Row({{3, "Dress:                  Seating Size:"}, {51, "Dine in  Carry out  Delivery"}}));
  EXPECT_EQ(screen.RowText(20), Row({{3, "Cuisine:                Smoking:"}, {52, "Visa  MC  American Express"}}));
  EXPECT_EQ(screen.AttributeDump(18, 20), legends_before);
}

}  // namespace
