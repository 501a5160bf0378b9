// The viewer's pages, written cell by cell on a ScreenModel; the screens are
// fed through the toolkit's interpreter exactly as the door's local screen is.
#include "viewer/viewer_pages.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "data/packet_summary.hpp"
#include "data/restaurant_screens.hpp"
#include "data/value_labels.hpp"
#include "toolkit/screen/key_decoder.hpp"
#include "toolkit/screen/screen_file_picture.hpp"
#include "toolkit/screen/terminal_codes.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"
#include "viewer/door_backdrop.hpp"

namespace viewer {
namespace {

using toolkit::Cell;
using toolkit::ScreenModel;

// Colours, as PC attributes.
constexpr uint8_t kFrame = 0x09;       // bright blue
constexpr uint8_t kHeading = 0x0E;     // yellow
constexpr uint8_t kName = 0x0F;        // bright white
constexpr uint8_t kLegend = 0x0B;      // bright cyan
constexpr uint8_t kValue = 0x0F;       // bright white
constexpr uint8_t kPlain = 0x07;       // grey
constexpr uint8_t kAbsent = 0x08;      // dark grey
constexpr uint8_t kKeyRow = 0x1F;      // bright white on blue
constexpr uint8_t kKeyCurrent = 0x1E;  // yellow on blue
constexpr uint8_t kTitleRow = 0x70;    // black on grey

// Code page 437 frame characters.
constexpr uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
constexpr uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
constexpr uint8_t kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;

constexpr int kLegendColumn = 5;
constexpr int kValueColumn = 23;
constexpr int kKeyHelpRow = 25;
constexpr int kTitleBarRow = 24;

// The menu names of the screens, by page.
constexpr const char* kPageTitles[] = {"Summary",     "Restaurant Ad", "Menu File 1",
                                       "Menu File 2", "Map File",      "Host Data File"};
// The short names on the key row.
constexpr const char* kKeyNames[] = {"Summary", "Ad", "Menu 1", "Menu 2", "Map", "Host"};

// Writes bytes from (row, column) on, cut at column 80; returns the column behind them.
int Write(ScreenModel& screen, int row, int column, uint8_t attribute, std::string_view text) {
  for (char byte : text) {
    if (column > toolkit::kScreenColumns) break;
    screen.SetCell(row, column++, Cell{static_cast<uint8_t>(byte), attribute});
  }
  return column;
}

// Fills a whole row with blanks in the attribute.
void FillRow(ScreenModel& screen, int row, uint8_t attribute) {
  for (int column = 1; column <= toolkit::kScreenColumns; ++column) screen.SetCell(row, column, Cell{' ', attribute});
}

// A double frame around rows 1-23 with the heading in its top edge.
void DrawFrame(ScreenModel& screen, std::string_view heading) {
  const int last_row = toolkit::kTextWindowRows;
  for (int column = 2; column < toolkit::kScreenColumns; ++column) {
    screen.SetCell(1, column, Cell{kDoubleHorizontal, kFrame});
    screen.SetCell(last_row, column, Cell{kDoubleHorizontal, kFrame});
  }
  for (int row = 2; row < last_row; ++row) {
    screen.SetCell(row, 1, Cell{kDoubleVertical, kFrame});
    screen.SetCell(row, toolkit::kScreenColumns, Cell{kDoubleVertical, kFrame});
  }
  screen.SetCell(1, 1, Cell{kDoubleTopLeft, kFrame});
  screen.SetCell(1, toolkit::kScreenColumns, Cell{kDoubleTopRight, kFrame});
  screen.SetCell(last_row, 1, Cell{kDoubleBottomLeft, kFrame});
  screen.SetCell(last_row, toolkit::kScreenColumns, Cell{kDoubleBottomRight, kFrame});
  const int start = (toolkit::kScreenColumns - static_cast<int>(heading.size())) / 2 + 1;
  Write(screen, 1, start, kHeading, heading);
}

// A field's text up to its terminator or its width.
std::string_view FieldText(const char* bytes, size_t width) {
  const void* end = std::memchr(bytes, '\0', width);
  return {bytes, end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : width};
}

// The label of a code; "not given" for 0 and the bare number for a code without a label.
std::string CodeText(const data::LabelTable& table, uint16_t value) {
  if (const char* label = data::LabelFor(table, value)) return label;
  return value == 0 ? "not given" : "code " + std::to_string(value);
}

// The words of a flag word's set bits, "none" when no known bit is set.
std::string FlagText(const data::LabelTable& words, uint16_t flags) {
  std::string text;
  for (int value = 1; value <= words.Count(); ++value) {
    if (flags & (1u << (value - 1))) text += (text.empty() ? "" : ", ") + std::string(data::LabelFor(words, value));
  }
  return text.empty() ? "none" : text;
}

// "(312) 555-0142" from the three phone parts as stored.
std::string PhoneText(const char* digits) {
  return "(" + std::string(digits, 3) + ") " + std::string(digits + 3, 3) + "-" + std::string(digits + 6, 4);
}

// One legend and its value.
void WriteField(ScreenModel& screen, int row, std::string_view legend, std::string_view value) {
  Write(screen, row, kLegendColumn, kLegend, legend);
  Write(screen, row, kValueColumn, kValue, value);
}

// The restaurant's details, as temp.dat gives them.
void DrawRestaurant(ScreenModel& screen, const data::RestaurantRecord& r) {
  Write(screen, 3, kLegendColumn, kName, FieldText(r.Name, data::NameSize));
  WriteField(screen, 4, "Phone:", PhoneText(r.PhoneNumber));
  Write(screen, 5, kLegendColumn, kPlain, FieldText(reinterpret_cast<const char*>(r.InfoBlock), data::InfoBlockSize));
  WriteField(screen, 7, "Food Type:", CodeText(data::FoodTypeLabels, r.FoodType));
  WriteField(screen, 8, "Price Range:", CodeText(data::PriceRangeLabels, r.PriceRange));
  WriteField(screen, 9, "Seating Size:", CodeText(data::SeatingSizeLabels, r.SeatingSize));
  WriteField(screen, 10, "Reservations:", CodeText(data::YesNoLabels, r.Reservations));
  WriteField(screen, 11, "Smoking Allowed:", CodeText(data::YesNoLabels, r.Smoking));
  WriteField(screen, 12, "Attire:", CodeText(data::AttireLabels, r.Attire));
  WriteField(screen, 13, "Meals:", FlagText(data::MealFlagLabels, r.MealFlags));
  WriteField(screen, 14, "Services:", FlagText(data::ServiceFlagLabels, r.ServiceFlags));
  WriteField(screen, 15, "Payment:", FlagText(data::PaymentFlagLabels, r.PaymentFlags));
  WriteField(screen, 17, "Packet:", FieldText(r.PacketName, data::PacketNameSize));
}

// Why no details are shown: no temp.dat, or one too short.
void DrawNoSummary(ScreenModel& screen, const std::optional<std::string>& summary) {
  if (!summary) {
    Write(screen, 3, kLegendColumn, kHeading, "This packet holds no temp.dat: no restaurant details to show.");
    Write(screen, 4, kLegendColumn, kPlain, "Packets downloaded from the door carry them; the screens follow.");
    return;
  }
  Write(screen, 3, kLegendColumn, kHeading,
        "temp.dat holds " + std::to_string(summary->size()) + " bytes, fewer than " +
            std::to_string(data::PacketSummarySize) + ": no restaurant details to show.");
}

// Which screens the packet holds, by key.
void DrawScreenList(ScreenModel& screen, const PacketContents& contents) {
  Write(screen, 19, kLegendColumn, kLegend, "Screens:");
  int column = kValueColumn;
  for (int page = 1; page <= kLastPage; ++page) {
    const bool present = contents.screens[static_cast<size_t>(page - 1)].has_value();
    const std::string entry = std::to_string(page) + " " + kKeyNames[page];
    column = Write(screen, 19, column, present ? kValue : kAbsent, entry) + 2;
  }
  std::string missing;
  for (int page = 1; page <= kLastPage; ++page) {
    if (!contents.screens[static_cast<size_t>(page - 1)]) {
      missing += (missing.empty() ? "" : ", ") + std::string(data::RestaurantFileNames[page - 1]);
    }
  }
  if (!missing.empty()) WriteField(screen, 20, "Not in packet:", missing);
}

// The restaurant of the packet's temp.dat, when it holds a whole one.
std::optional<data::RestaurantRecord> RestaurantOf(const PacketContents& contents) {
  if (!contents.summary || contents.summary->size() < static_cast<size_t>(data::PacketSummarySize)) return std::nullopt;
  data::PacketSummary summary;
  std::memcpy(summary.data(), contents.summary->data(), summary.size());
  return data::DecodePacketSummary(summary);
}

void DrawSummary(ScreenModel& screen, const PacketContents& contents) {
  DrawFrame(screen, " Restaurant Packet ");
  if (const std::optional<data::RestaurantRecord> restaurant = RestaurantOf(contents)) {
    DrawRestaurant(screen, *restaurant);
  } else {
    DrawNoSummary(screen, contents.summary);
  }
  DrawScreenList(screen, contents);
}

// A screen file as the door shows it: its picture (a SAUCE record left
// out) over the door's main screen with the restaurant's panel, through the
// toolkit's interpreter as the door's local screen draws it. Or, on a blank page, the note that it is missing.
ScreenModel DrawScreen(const PacketContents& contents, int page) {
  const std::optional<std::string>& file = contents.screens[static_cast<size_t>(page - 1)];
  ScreenModel screen;
  if (file) {
    const std::optional<data::RestaurantRecord> restaurant = RestaurantOf(contents);
    screen = DoorBackdrop(restaurant ? &*restaurant : nullptr);
    const std::string_view picture = toolkit::ScreenFilePicture(*file);
    toolkit::TerminalInterpreter interpreter(screen);
    interpreter.Feed(reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
    return screen;
  }
  const std::string note =
      std::string("This packet has no ") + kPageTitles[page] + " (" + data::RestaurantFileNames[page - 1] + ").";
  Write(screen, 11, (toolkit::kScreenColumns - static_cast<int>(note.size())) / 2 + 1, kHeading, note);
  return screen;
}

// The page's name on the title row: " Restaurant Ad (restad.ans)".
std::string TitleText(int page) {
  std::string title = std::string(" ") + kPageTitles[page];
  if (page != kSummaryPage) title += std::string(" (") + data::RestaurantFileNames[page - 1] + ")";
  return title;
}

// Writes the text so that it ends at column 80 less one blank; nothing
// when it would reach back to the column given.
void WriteRight(ScreenModel& screen, int row, int after_column, uint8_t attribute, std::string_view text) {
  const int start = toolkit::kScreenColumns - static_cast<int>(text.size());
  if (start > after_column) Write(screen, row, start, attribute, text);
}

// Row 24 names the page (the hint at its right); row 25 lists the keys,
// the current page lit.
void DrawKeyRows(ScreenModel& screen, int page, std::string_view hint) {
  FillRow(screen, kTitleBarRow, kTitleRow);
  const int title_end = Write(screen, kTitleBarRow, 1, kTitleRow, TitleText(page));
  WriteRight(screen, kTitleBarRow, title_end, kTitleRow, hint);
  FillRow(screen, kKeyHelpRow, kKeyRow);
  int column = 2;
  for (int key = 0; key <= kLastPage; ++key) {
    column = Write(screen, kKeyHelpRow, column, key == page ? kKeyCurrent : kKeyRow,
                   std::to_string(key) + " " + kKeyNames[key]) +
             1;
  }
  Write(screen, kKeyHelpRow, column + 1, kKeyRow, "Enter next  B back  Esc quit");
}

// A terminal of 24 lines: row 24 holds the title and the keys.
void DrawShortKeyRow(ScreenModel& screen, int page) {
  FillRow(screen, kTitleBarRow, kKeyRow);
  const int title_end = Write(screen, kTitleBarRow, 1, kTitleRow, TitleText(page) + " ");
  WriteRight(screen, kTitleBarRow, title_end, kKeyRow, "0-5 page  Enter next  B back  Esc quit");
}

}  // namespace

// Draws the page on a fresh screen.
ScreenModel DrawPage(const PacketContents& contents, int page, int rows, std::string_view hint) {
  if (page < kSummaryPage || page > kLastPage) page = kSummaryPage;
  ScreenModel screen;
  if (page == kSummaryPage) {
    DrawSummary(screen, contents);
  } else {
    screen = DrawScreen(contents, page);
  }
  if (rows < kPageRows) {
    DrawShortKeyRow(screen, page);
  } else {
    DrawKeyRows(screen, page, hint);
  }
  return screen;
}

// Maps a key to the page it leads to.
int NextPage(int page, int key) {
  constexpr int kControlC = 3;
  constexpr int kDelete = 0x7F;
  if (key >= '0' && key <= '0' + kLastPage) return key - '0';
  switch (key) {
    case '\r':
    case '\n':
    case ' ':
    case toolkit::kKeyRight:
    case toolkit::kKeyDown:
    case toolkit::kKeyPageDown: return page < kLastPage ? page + 1 : page;
    case 'b':
    case 'B':
    case '\b':
    case kDelete:
    case toolkit::kKeyLeft:
    case toolkit::kKeyUp:
    case toolkit::kKeyPageUp: return page > kSummaryPage ? page - 1 : page;
    case toolkit::kKeyHome: return kSummaryPage;
    case toolkit::kKeyEnd: return kLastPage;
    case toolkit::kEscape:
    case 'q':
    case 'Q':
    case kControlC: return kQuit;
    default: return page;
  }
}

const char* PageTitle(int page) {
  return page >= kSummaryPage && page <= kLastPage ? kPageTitles[page] : kPageTitles[kSummaryPage];
}

}  // namespace viewer
