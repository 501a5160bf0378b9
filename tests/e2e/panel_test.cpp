// The current-restaurant panel as a caller's terminal shows it after a pick:
// a restaurant that offers everything lights every legend word in white, one
// that offers nothing leaves the legends dark grey.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/e2e/door_process.hpp"
#include "tests/e2e/landmarks.hpp"
#include "tests/support/door_core/door_directory.hpp"

namespace {

using e2e::DoorFolder;
using e2e::DoorProcess;
using e2e::kEnterPrompt;
using e2e::kMainScreenEnd;
using e2e::kPickerTitle;

// Each test writes two restaurants into the door folder, starts a door on it, picks one from the
// list and reads the rendered screen back by row and column. The master file has to be written
// before the door starts. Checks cover both the text and the colour attribute of the cells,
// because a legend word stands on the screen whether or not it is lit.
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kDarkGrey = 0x08;

// The same flags go to meals, service and payment: 7 sets the low three bits, one for each of a
// group's three legend words, and 0 sets none. Exactly ten phone digits are copied, with no
// terminator, so a shorter string would be read past its end.
data::RestaurantRecord Restaurant(const char* name, const char* phone, uint16_t flags) {
  data::RestaurantRecord record = test_support::MakeRestaurant(name, 9, 5, 1, 6, 1, "NONE");
  record.Reservations = 1;
  record.MealFlags = flags;
  record.ServiceFlags = flags;
  record.PaymentFlags = flags;
  std::memcpy(record.PhoneNumber, phone, 10);
  return record;
}

class PanelTest : public ::testing::Test {
 protected:
  // Starts the door, picks the restaurant at the given list position (0 is
  // the first) and waits until the panel's last bytes have come.
  std::unique_ptr<DoorProcess> PickAt(int position, const std::string& panel_end) {
    auto door = std::make_unique<DoorProcess>(folder.path(), std::vector<std::string>{"-B", "38400", "-P", "0"});
    EXPECT_TRUE(door->WaitForBytes(kEnterPrompt));
    EXPECT_TRUE(door->Press("\r", kMainScreenEnd));
    EXPECT_TRUE(door->Press("L", kPickerTitle));
    for (int i = 0; i < position; ++i) door->Send("2");
    // The mark is taken after the moves and just before Enter, so the main screen already received
    // at the start cannot satisfy the waits below.
    const size_t mark = door->Mark();
    door->Send("\r");
    EXPECT_TRUE(door->WaitForBytes(kMainScreenEnd, mark));
    // The panel is drawn after the main screen; reading rows before its last bytes came could find
    // it half drawn.
    EXPECT_TRUE(door->WaitForBytes(panel_end, mark));
    return door;
  }

  // True when the rendered row shows the text from the column on.
  static bool ShowsAt(const DoorProcess& door, int row, int column, const std::string& text) {
    // Columns count from 1, string positions from 0.
    return door.RowText(row).substr(static_cast<size_t>(column - 1), text.size()) == text;
  }

  // The attribute of every cell of a word on the rendered screen.
  static bool WordHasAttribute(const DoorProcess& door, int row, int column, const char* word, uint8_t attribute) {
    // Spaces inside the word are checked too, so a phrase passes only if its gaps have the
    // attribute as well.
    for (size_t i = 0; i < std::strlen(word); ++i) {
      if (door.At(row, column + static_cast<int>(i)).attribute != attribute) return false;
    }
    return ShowsAt(door, row, column, word);
  }

  DoorFolder folder;
};

TEST_F(PanelTest, ARestaurantOfferingEverythingLightsEveryWord) {
  folder.WriteMaster({Restaurant("The Everything Place, open all day and all night!", "3125550190", 7),
                      Restaurant("Nothing Offered", "7735550101", 0)});
  // With all flags set, the last bytes awaited are the lit payment word at row 20, column 62.
  auto door = PickAt(0, "\x1b[20;62HAmerican Express");
  EXPECT_TRUE(ShowsAt(*door, 5, 3, "Current Restaurant:  The Everything Place, open all day and all night!"))
      << door->RowText(5);
  EXPECT_TRUE(ShowsAt(*door, 6, 3, "Restaurant Phone Number: (312) 555-0190")) << door->RowText(6);
  EXPECT_TRUE(WordHasAttribute(*door, 5, 24, "The Everything Place", kWhite));
  EXPECT_TRUE(WordHasAttribute(*door, 6, 28, "(312) 555-0190", kWhite));
  EXPECT_TRUE(ShowsAt(*door, 18, 3, "Reservations: Yes       Price Range: $50+")) << door->RowText(18);
  EXPECT_TRUE(ShowsAt(*door, 19, 3, "Dress: Formal           Seating Size: 200+")) << door->RowText(19);
  EXPECT_TRUE(ShowsAt(*door, 20, 3, "Cuisine: Bar            Smoking: Yes")) << door->RowText(20);
  const struct {
    int row, column;
    const char* word;
  } lit[] = {{18, 52, "Breakfast"}, {18, 64, "Lunch"},     {18, 72, "Dinner"},
             {19, 51, "Dine In"},   {19, 60, "Carry Out"}, {19, 71, "Delivery"},
             {20, 52, "Visa"},      {20, 58, "MC"},        {20, 62, "American Express"}};
  for (const auto& word : lit)
    EXPECT_TRUE(WordHasAttribute(*door, word.row, word.column, word.word, kWhite)) << word.word;
  EXPECT_TRUE(WordHasAttribute(*door, 18, 17, "Yes", kWhite));
}

TEST_F(PanelTest, ARestaurantOfferingNothingLeavesTheLegendsDarkGrey) {
  folder.WriteMaster(
      {Restaurant("The Everything Place", "3125550190", 7), Restaurant("Nothing Offered", "7735550101", 0)});
  // With no word to light, the panel ends on the smoking answer instead: "Cuisine: Bar", twelve
  // spaces and "Smoking: " fill columns 3 to 35, so "Yes" starts at 36.
  auto door = PickAt(1, "\x1b[20;36HYes");
  EXPECT_TRUE(ShowsAt(*door, 5, 3, "Current Restaurant:  Nothing Offered")) << door->RowText(5);
  EXPECT_TRUE(ShowsAt(*door, 6, 3, "Restaurant Phone Number: (773) 555-0101")) << door->RowText(6);
  EXPECT_TRUE(WordHasAttribute(*door, 18, 52, "Breakfast   Lunch   Dinner", kDarkGrey));
  // The unlit legend has a small "in" and "out" where the lit words have capitals, so the text
  // differs here as well as the colour.
  EXPECT_TRUE(WordHasAttribute(*door, 19, 51, "Dine in  Carry out  Delivery", kDarkGrey));
  EXPECT_TRUE(WordHasAttribute(*door, 20, 52, "Visa  MC  American Express", kDarkGrey));
}

}  // namespace
