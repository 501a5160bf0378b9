// The main screen, drawn step by step with the toolkit's output operations.
// Reads RestaurantCount and, for the panel, CurrentRestaurant; touches
// nothing else.
#include "door_core/main_screen.hpp"

#include <array>

#include "data/restaurant_panel.hpp"
#include "data/restaurant_table.hpp"
#include "door_core/door_notice.hpp"
#include "door_core/screen_style.hpp"
#include "toolkit/door_toolkit.hpp"

namespace door {
namespace {

struct Placed {
  int row;
  int column;
  const char* text;
};

struct Box {
  uint8_t left, top, right, bottom;
};

// Six horizontal lines, 27 blanks, six horizontal lines: columns 23 to 61.
constexpr char kTitleRule[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4"
    "                           "
    "\xC4\xC4\xC4\xC4\xC4\xC4";
static_assert(sizeof kTitleRule - 1 == 39);

constexpr std::array<Box, 4> kBoxes = {{
    {1, 3, 79, 7},    // current information
    {4, 8, 42, 16},   // menu commands
    {51, 9, 72, 15},  // view current
    {1, 17, 79, 21},  // current restaurant stats
}};

// Where the restaurant count, the Help hint and the banner stand.
constexpr int kCountRow = 4, kCountColumn = 44;
constexpr int kHelpHintRow = 16, kHelpHintColumn = 58;
constexpr int kBannerRow = 22;

// The divider between the value labels and the legends of the stats box.
constexpr char kVerticalLine[] = "\xB3";
constexpr int kDividerColumn = 50;
constexpr std::array<int, 3> kDividerRows = {18, 19, 20};

constexpr std::array<Placed, 4> kBoxTitles = {{
    {3, 3, " Current Information "},
    {8, 6, " Menu Commands "},
    {9, 53, " View Current: "},
    {17, 3, " Current Restaurant Stats "},
}};

constexpr std::array<Placed, 3> kInformationLabels = {{
    {4, 3, "Number of Restaurants in BBS Data File: "},
    {5, 3, "Current Restaurant: "},
    {6, 3, "Restaurant Phone Number: "},
}};

// Each item leaves the blank between its brackets for its key.
constexpr std::array<Placed, 15> kItems = {{
    {9, 5, "( )edraw Screen"},
    {10, 5, "( )hoose Restaurant Preferences"},
    {11, 5, "( )ist Restaurants that match"},
    {12, 5, "( )ownload Current Packet"},
    {13, 5, "( )ake Long Distance Request"},
    {14, 5, "( )Download Offline Packet Viewer"},
    {15, 5, "( )uit - Exit"},
    {10, 52, "( )Restaurant Ad"},
    {11, 52, "( )Menu File 1"},
    {12, 52, "( )Menu File 2"},
    {13, 52, "( )Map File"},
    {14, 52, "( )Host Data File"},
    {18, 3, "Reservations:           Price Range:"},
    {19, 3, "Dress:                  Seating Size:"},
    {20, 3, "Cuisine:                Smoking:"},
}};

constexpr std::array<Placed, 3> kLegends = {{
    {18, 52, "Breakfast   Lunch   Dinner"},
    {19, 51, "Dine in  Carry out  Delivery"},
    {20, 52, "Visa  MC  American Express"},
}};

// The menu keys go into the item slots at (9, 6) to (15, 6).
constexpr char kMenuKeys[][2] = {"R", "C", "L", "D", "M", "O", "Q"};
constexpr int kFirstMenuKeyRow = 9;
constexpr int kMenuKeyColumn = 6;
constexpr int kFileKeyColumn = 53;
constexpr int kFileKeyCount = 5;

constexpr char kHelpHint[] = "`bright black`[`bright white`H`bright black`] `bright green`Help";

// Puts the cursor at the place and writes the text in the colour in effect.
void WriteAt(const Placed& placed) {
  DoorSetCursor(placed.row, placed.column);
  DoorDisplayString(placed.text);
}

// Writes each text of the table at its place, in the colour in effect.
template <size_t Count>
void WriteAll(const std::array<Placed, Count>& texts) {
  for (const Placed& placed : texts) WriteAt(placed);
}

// The title rule in brown with the product name over it in bright cyan.
void DrawTitle() {
  DoorSetColour(kBrown, kBlack);
  WriteAt({1, 23, kTitleRule});
  DoorSetColour(kBrightCyan, kBlack);
  WriteAt({1, 30, kProductName});
}

// The four boxes and the stats divider in blue, then their titles in yellow.
void DrawBoxes() {
  DoorSetColour(kBlue, kBlack);
  for (const Box& box : kBoxes) DoorDrawBox(box.left, box.top, box.right, box.bottom);
  for (int row : kDividerRows) WriteAt({row, kDividerColumn, kVerticalLine});
  DoorSetColour(kYellow, kBlack);
  WriteAll(kBoxTitles);
}

// The labels of the information box, and the restaurant count in white.
void DrawInformation() {
  DoorSetColour(kGrey, kBlack);
  WriteAll(kInformationLabels);
  DoorSetColour(kWhite, kBlack);
  DoorSetCursor(kCountRow, kCountColumn);
  DoorPrintf("%d", static_cast<int>(data::RestaurantCount));
}

// The menu keys and the file digits in bright magenta, in their item slots.
void DrawKeys() {
  DoorSetColour(kBrightMagenta, kBlack);
  int row = kFirstMenuKeyRow;
  for (const char* key : kMenuKeys) WriteAt({row++, kMenuKeyColumn, key});
  for (int digit = 1; digit <= kFileKeyCount; ++digit) {
    DoorSetCursor(digit + 9, kFileKeyColumn);
    DoorPrintf("%d", digit);
  }
}

}  // namespace

void DrawMainScreen() {
  DoorClearScreen();
  DrawTitle();
  DrawBoxes();
  DrawInformation();
  DoorSetColour(kGrey, kBlack);
  WriteAll(kItems);
  DrawLegendAndBanner();
  DrawKeys();
  DoorSetCursor(kHelpHintRow, kHelpHintColumn);
  DoorPrintf("%s", kHelpHint);
}

void DrawMainScreenWithPanel() {
  DrawMainScreen();
  data::ShowCurrentRestaurant(data::CurrentRestaurant);
}

void DrawLegendAndBanner() {
  DoorSetColour(kDarkGrey, kBlack);
  WriteAll(kLegends);
  char banner[kBannerWidth + 1];
  BuildBannerText(banner);
  DoorSetColour(kWhite, kRed);
  WriteAt({kBannerRow, 1, banner});
}

}  // namespace door
