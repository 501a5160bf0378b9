// Boxes and popup windows: the exact bytes of drawing and closing for ANSI
// and AVATAR callers, the title placement, the bounds, and the restore's
// byte economy, checked against a terminal model fed with what was sent.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/windows/windows_session.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/screen/screen_model.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"
#include "toolkit/windows/send_file.hpp"
#include "toolkit/windows/windows.hpp"

namespace {

using test_support::Mode;
using test_support::WindowsSession;
using toolkit::Cell;

// The corners and edges are the single-line box characters of code page 437, one byte each.
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';

std::string Ansi(const std::string& parameters, char final_byte) { return "\x1b[" + parameters + final_byte; }
std::string AnsiCursor(int row, int column) { return Ansi(std::to_string(row) + ";" + std::to_string(column), 'H'); }
// AVATAR takes row and column as raw bytes, so a move is four bytes long wherever it goes; the
// ANSI form grows with the digits.
std::string AvatarCursor(int row, int column) {
  return {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
}
std::string AvatarColour(int attribute) { return {'\x16', '\x01', static_cast<char>(attribute)}; }
std::string AvatarRepeat(char character, int count) { return {'\x19', character, static_cast<char>(count)}; }
// The area is filled from the cursor rightwards and down, so the cursor must stand on its top left
// cell when this is sent.
std::string AvatarClearArea(int attribute, int rows, int columns) {
  return {'\x16', '\x0C', static_cast<char>(attribute), static_cast<char>(rows), static_cast<char>(columns)};
}
std::string Repeated(char character, int count) { return std::string(static_cast<size_t>(count), character); }

// The top row must add up: two corners, both runs of edge and the title with a blank at each side.
// For "Sorry" in columns 17 to 63 that is 2 + 19 + 19 + 7 = 47.
struct DoorWindow {
  const char* use;
  int left, top, right, bottom;
  const char* title;
  uint8_t border, title_colour, inside;
  int edges_before_title, edges_after_title;
};

// When the spare columns are odd in number the extra one goes right of the title: the picker has
// 50 inside its corners, the title takes 17, and the 33 left split into 16 and 17.
constexpr DoorWindow kDoorWindows[] = {
    {"feature not available", 17, 9, 63, 15, "Sorry", 31, 26, 27, 19, 19},
    {"missing file", 17, 9, 63, 15, "FILE NOT FOUND!", 31, 26, 27, 14, 14},
    {"picker", 15, 11, 66, 15, "Please Pick One", 9, 10, 7, 16, 17},
    {"preferences", 10, 7, 70, 19, "Please Enter Your Preferences", 9, 10, 11, 14, 14},
    {"search results", 10, 9, 70, 16, "Your search results are:", 9, 10, 11, 16, 17},
};

// The result is null when the window is refused; otherwise the test hands it to DoorWindowRemove.
PopupWindow* Open(const DoorWindow& window) {
  return DoorWindowCreate(window.left, window.top, window.right, window.bottom, window.title, window.border,
                          window.title_colour, window.inside, 0);
}

// A stand-in for the main screen: boxes, coloured texts, flashing and blank
// cells of several backgrounds, many of them under the door's windows.
void DrawMainScreenLike() {
  DoorSetAttribute(1);
  DoorDrawBox(1, 3, 79, 7);
  DoorDrawBox(4, 8, 42, 16);
  DoorDrawBox(51, 9, 72, 15);
  DoorDrawBox(1, 17, 79, 21);
  DoorSetCursor(1, 25);
  DoorPrintf("`bright white on blue` Dinoro `bright yellow` restaurant guide ");
  DoorSetCursor(5, 3);
  DoorPrintf(
      "`bright black`[`bright white`R`bright black`] `bright green`Redraw Screen    "
      "`bright black`[`bright white`C`bright black`] `bright green`Choose Preferences");
  // The blanks around "tail" have a red background, so a restore that skipped blanks by character
  // alone would lose them.
  for (int row = 9; row <= 15; ++row) {
    DoorSetCursor(row, 6);
    DoorPrintf("`cyan`Restaurant line %d `flashing bright red`*`white on red`  tail  ", row);
  }
  DoorSetCursor(12, 53);
  DoorPrintf("`bright cyan on magenta`View Current");
  DoorSetCursor(19, 3);
  DoorPrintf("`yellow`Matches: 12");
  // This text leaves the cursor at row 22, column 17, and colour 15 in effect, the state in which
  // the tests open their windows.
  DoorSetCursor(22, 10);
  DoorPrintf("`bright white`Select:");
}

// What the caller's terminal shows: every byte sent, fed to a model of its own.
class CallerScreen {
 public:
  CallerScreen() : interpreter_(screen_) {}
  void Feed(const std::string& bytes) {
    interpreter_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  const toolkit::ScreenModel& screen() const { return screen_; }

 private:
  // The screen must be declared before the interpreter: members are built in this order, and the
  // interpreter's constructor takes the screen.
  toolkit::ScreenModel screen_;
  toolkit::TerminalInterpreter interpreter_;
};

// "" when both screens look the same on a terminal: the same characters,
// and the same colours, except that a blank shows its background only.
// Otherwise the first cell that looks different.
std::string FirstVisibleDifference(const toolkit::ScreenModel& shown, const toolkit::ScreenModel& expected) {
  for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      Cell a = shown.At(row, column);
      Cell b = expected.At(row, column);
      // Zero counts as a blank for the colour, but the characters must still match, so a zero
      // shown where a space is expected is a difference.
      bool blank = b.character == ' ' || b.character == 0;
      // The mask 0x70 keeps the three background bits. Blanks of 0x07 and 0x87 look the same,
      // while 0x07 and 0x17 differ by 0x10.
      bool same = a.character == b.character &&
                  (blank ? ((a.attribute ^ b.attribute) & 0x70) == 0 : a.attribute == b.attribute);
      if (!same) return "row " + std::to_string(row) + " column " + std::to_string(column);
    }
  }
  return "";
}

class WindowTest : public WindowsSession {
 protected:
  // Text and attributes of the local text window, for before/after comparisons.
  std::string LocalDump() const { return Screen().TextDump(1, 23) + Screen().AttributeDump(1, 23); }
};

// The frame is 31, the title 26 and the inside 27, all bright on blue, so after the first full
// colour just the foreground number changes. An ANSI caller gets the inside as 45 spaces in each
// row.
TEST_F(WindowTest, SorryWindowOpensAndClosesByteForByteAnsi) {
  PopupWindow* window = Open(kDoorWindows[0]);
  ASSERT_NE(window, nullptr);
  std::string opened = AnsiCursor(9, 17) + Ansi("0;1;37;44", 'm') + kTopLeft + Repeated(kHorizontal, 19) +
                       Ansi("32", 'm') + " Sorry " + Ansi("37", 'm') + Repeated(kHorizontal, 19) + kTopRight;
  for (int row = 10; row <= 14; ++row) {
    opened += AnsiCursor(row, 17) + kVertical + Ansi("36", 'm') + Repeated(' ', 45) + Ansi("37", 'm') + kVertical;
  }
  opened += AnsiCursor(15, 17) + kBottomLeft + Repeated(kHorizontal, 45) + kBottomRight;
  EXPECT_EQ(TakeSent(), opened);
  EXPECT_EQ(CurrentAttribute, 31);
  EXPECT_EQ(Screen().CursorRow(), 15);
  // The last corner was written in column 63, which leaves the cursor one to its right. Closing
  // must bring it back there.
  EXPECT_EQ(Screen().CursorColumn(), 64);

  // Over a blank screen every cell differs (the inside has a blue background).
  EXPECT_EQ(DoorWindowRemove(window), 1);
  // Going from 31 to 7 turns bright off, which needs the reset. The rows after the first send no
  // colour, as it stays 7.
  std::string closed = AnsiCursor(9, 17) + Ansi("0;37;40", 'm') + Repeated(' ', 47);
  for (int row = 10; row <= 15; ++row) closed += AnsiCursor(row, 17) + Repeated(' ', 47);
  // Closing ends with the cursor move and then the colour that was in effect before it: from 7 to
  // 31 that adds bright and the blue background.
  closed += AnsiCursor(15, 64) + Ansi("1;44", 'm');
  EXPECT_EQ(TakeSent(), closed);
  EXPECT_EQ(CurrentAttribute, 31);
  EXPECT_EQ(Screen().TextDump(1, 23), toolkit::ScreenModel().TextDump(1, 23));
}

// The inside goes out as one clear-area command of 5 rows by 45 columns, sent from row 10, column
// 18, straight after the first left edge. It changes the colour to 27, so 31 is sent again before
// the right edge, and each right edge needs a cursor move of its own.
TEST_F(WindowTest, SorryWindowOpensAndClosesByteForByteAvatar) {
  StartSession(Mode::kAvatar);
  PopupWindow* window = Open(kDoorWindows[0]);
  ASSERT_NE(window, nullptr);
  std::string opened = AvatarCursor(9, 17) + AvatarColour(31) + kTopLeft + AvatarRepeat(kHorizontal, 19) +
                       AvatarColour(26) + " Sorry " + AvatarColour(31) + AvatarRepeat(kHorizontal, 19) + kTopRight +
                       AvatarCursor(10, 17) + kVertical + AvatarClearArea(27, 5, 45) + AvatarColour(31) +
                       AvatarCursor(10, 63) + kVertical;
  for (int row = 11; row <= 14; ++row) opened += AvatarCursor(row, 17) + kVertical + AvatarCursor(row, 63) + kVertical;
  opened += AvatarCursor(15, 17) + kBottomLeft + AvatarRepeat(kHorizontal, 45) + kBottomRight;
  EXPECT_EQ(TakeSent(), opened);
  EXPECT_EQ(CurrentAttribute, 31);
  EXPECT_EQ(Screen().At(12, 40), (Cell{' ', 27}));

  EXPECT_EQ(DoorWindowRemove(window), 1);
  std::string closed = AvatarCursor(9, 17) + AvatarColour(7) + Repeated(' ', 47);
  for (int row = 10; row <= 15; ++row) closed += AvatarCursor(row, 17) + Repeated(' ', 47);
  closed += AvatarCursor(15, 64) + AvatarColour(31);
  EXPECT_EQ(TakeSent(), closed);
}

TEST_F(WindowTest, DoorWindowsPlaceTheirTitles) {
  for (Mode mode : {Mode::kAnsi, Mode::kAvatar}) {
    for (const DoorWindow& door_window : kDoorWindows) {
      StartSession(mode);
      PopupWindow* window = Open(door_window);
      ASSERT_NE(window, nullptr) << door_window.use;
      const std::string title = door_window.title;
      // Columns count from 1 and string positions from 0, hence the - 1.
      std::string top =
          Screen().RowText(door_window.top).substr(door_window.left - 1, door_window.right - door_window.left + 1);
      EXPECT_EQ(top, kTopLeft + Repeated(kHorizontal, door_window.edges_before_title) + " " + title + " " +
                         Repeated(kHorizontal, door_window.edges_after_title) + kTopRight)
          << door_window.use;
      // The title colour covers the blanks at both sides as well. For "Sorry" the start is 17 + 1
      // + 19 = 37, and the seven columns up to 43 are checked.
      const int title_start = door_window.left + 1 + door_window.edges_before_title;
      for (int column = title_start; column < title_start + static_cast<int>(title.size()) + 2; ++column) {
        EXPECT_EQ(Screen().At(door_window.top, column).attribute, door_window.title_colour) << door_window.use;
      }
      EXPECT_EQ(Screen().At(door_window.top, door_window.left).attribute, door_window.border) << door_window.use;
      EXPECT_EQ(Screen().At(door_window.top + 1, door_window.left + 1), (Cell{' ', door_window.inside}))
          << door_window.use;
      EXPECT_EQ(CurrentAttribute, door_window.border) << door_window.use;
      DoorWindowRemove(window);
    }
  }
}

struct TitleCase {
  const char* name;
  int left, right;
  const char* title;
  std::string top_row;  // left corner through right corner
};

// A title may take the inner width less 4, which leaves a blank and at least one edge character at
// each side. Columns 10 to 30 have 19 inside, so 15 letters stay; columns 10 to 15 have 4 inside,
// which leaves room for none, and the edge runs through.
TEST_F(WindowTest, TitleIsCutOrLeftOut) {
  const TitleCase cases[] = {
      {"cut to inner width - 4", 10, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       kTopLeft + Repeated(kHorizontal, 1) + " ABCDEFGHIJKLMNO " + Repeated(kHorizontal, 1) + kTopRight},
      {"fits exactly", 10, 30, "ABCDEFGHIJKLMNO",
       kTopLeft + Repeated(kHorizontal, 1) + " ABCDEFGHIJKLMNO " + Repeated(kHorizontal, 1) + kTopRight},
      {"odd spare column to the right", 10, 20, "AB",
       kTopLeft + Repeated(kHorizontal, 2) + " AB " + Repeated(kHorizontal, 3) + kTopRight},
      {"null title", 10, 20, nullptr, kTopLeft + Repeated(kHorizontal, 9) + kTopRight},
      {"empty title", 10, 20, "", kTopLeft + Repeated(kHorizontal, 9) + kTopRight},
      {"inside narrower than 4", 10, 14, "X", kTopLeft + Repeated(kHorizontal, 3) + kTopRight},
      {"inside of exactly 4", 10, 15, "X", kTopLeft + Repeated(kHorizontal, 4) + kTopRight},
      {"inside of 5 keeps one character", 10, 16, "XYZ",
       kTopLeft + Repeated(kHorizontal, 1) + " X " + Repeated(kHorizontal, 1) + kTopRight},
  };
  for (const TitleCase& title_case : cases) {
    StartSession(Mode::kAnsi);
    PopupWindow* window = DoorWindowCreate(title_case.left, 5, title_case.right, 8, title_case.title, 9, 10, 7, 0);
    ASSERT_NE(window, nullptr) << title_case.name;
    EXPECT_EQ(Screen().RowText(5).substr(title_case.left - 1, title_case.right - title_case.left + 1),
              title_case.top_row)
        << title_case.name;
    DoorWindowRemove(window);
  }
}

// Shared by the window and the box tests. The corners are plain ints so that a case can hold
// values outside the screen.
struct BoundsCase {
  const char* name;
  Mode mode;
  int left, top, right, bottom;
  int last_error;
};

// A window needs at least one inside cell each way and must end by row 23, the last of the text
// window; rows 24 and 25 are refused although the screen has them. A refusal returns null, sets
// LastError and sends nothing, not even part of a frame.
TEST_F(WindowTest, WindowOutsideItsBoundsIsRefused) {
  const BoundsCase cases[] = {
      {"plain caller", Mode::kPlain, 17, 9, 63, 15, kErrorNeedsAnsiOrAvatar},
      {"left 0", Mode::kAnsi, 0, 9, 63, 15, kErrorInvalidParameter},
      {"top 0", Mode::kAnsi, 17, 0, 63, 15, kErrorInvalidParameter},
      {"right 81", Mode::kAnsi, 17, 9, 81, 15, kErrorInvalidParameter},
      {"bottom 26", Mode::kAnsi, 17, 9, 63, 26, kErrorInvalidParameter},
      {"reaching row 24", Mode::kAnsi, 17, 18, 63, 24, kErrorInvalidParameter},
      {"reaching row 25", Mode::kAvatar, 17, 18, 63, 25, kErrorInvalidParameter},
      {"two columns", Mode::kAnsi, 17, 9, 18, 15, kErrorInvalidParameter},
      {"two rows", Mode::kAnsi, 17, 9, 63, 10, kErrorInvalidParameter},
      {"corners swapped", Mode::kAnsi, 63, 15, 17, 9, kErrorInvalidParameter},
  };
  for (const BoundsCase& bounds : cases) {
    StartSession(bounds.mode);
    EXPECT_EQ(DoorWindowCreate(bounds.left, bounds.top, bounds.right, bounds.bottom, "Sorry", 31, 26, 27, 0), nullptr)
        << bounds.name;
    EXPECT_EQ(LastError, bounds.last_error) << bounds.name;
    EXPECT_EQ(TakeSent(), "") << bounds.name;
  }
  StartSession(Mode::kAnsi);
  PopupWindow* whole = DoorWindowCreate(1, 1, 80, 23, nullptr, 9, 10, 7, 0);
  EXPECT_NE(whole, nullptr) << "the whole text window is allowed";
  EXPECT_EQ(DoorWindowRemove(whole), 1);
  EXPECT_EQ(DoorWindowRemove(nullptr), 0);
  EXPECT_EQ(LastError, kErrorInvalidParameter);
}

// The local screen must come back exactly, attributes of blanks included. The caller's is compared
// by looks, because a blank that differs in foreground or flashing alone is not sent again and may
// keep its old attribute there.
TEST_F(WindowTest, DoorWindowsLeaveBothScreensAsTheyWere) {
  for (Mode mode : {Mode::kAnsi, Mode::kAvatar}) {
    for (const DoorWindow& door_window : kDoorWindows) {
      StartSession(mode);
      DrawMainScreenLike();
      const std::string before = LocalDump();
      CallerScreen caller;
      // The caller's model has to hold the main screen before the window opens, since closing
      // sends just the cells that the window changed.
      caller.Feed(TakeSent());

      PopupWindow* window = Open(door_window);
      ASSERT_NE(window, nullptr) << door_window.use;
      DoorSetAttribute(door_window.inside);
      DoorSetCursor(door_window.top + 2, door_window.left + 2);
      DoorPrintf("Written inside `bright yellow on red`in colour");
      // Taken after the writing and before the removal: closing keeps the cursor and colour of
      // that moment, not those from before the window opened. The colour is bright yellow on red,
      // 14 + 4 * 16 = 0x4E.
      const int row = Screen().CursorRow();
      const int column = Screen().CursorColumn();
      EXPECT_EQ(DoorWindowRemove(window), 1) << door_window.use;
      // One feed carries the opening, the text inside and the closing, so the model passes through
      // the same states as the caller's terminal.
      caller.Feed(TakeSent());

      EXPECT_EQ(LocalDump(), before) << door_window.use;
      EXPECT_EQ(FirstVisibleDifference(caller.screen(), Screen()), "") << door_window.use;
      EXPECT_EQ(Screen().CursorRow(), row) << door_window.use;
      EXPECT_EQ(Screen().CursorColumn(), column) << door_window.use;
      EXPECT_EQ(caller.screen().CursorRow(), row) << door_window.use;
      EXPECT_EQ(caller.screen().CursorColumn(), column) << door_window.use;
      EXPECT_EQ(CurrentAttribute, 0x4E) << door_window.use;
      EXPECT_EQ(Screen().Attribute(), 0x4E) << door_window.use;
      EXPECT_EQ(caller.screen().Attribute(), 0x4E) << door_window.use;
    }
  }
}

// The inside colour is 7, the same as the blank screen beneath, so untouched inside cells need no
// restoring.
TEST_F(WindowTest, PickerOverBlankCellsResendsOnlyFrameTitleAndWrittenCells) {
  PopupWindow* window = Open(kDoorWindows[2]);
  ASSERT_NE(window, nullptr);
  DoorSetCursor(13, 20);
  DoorPrintf("`bright yellow`Pizza");
  TakeSent();
  EXPECT_EQ(DoorWindowRemove(window), 1);
  // The title's own blanks are on black, like the cells beneath, but lie in
  // gaps too short for a cursor move, so the whole top row goes out again.
  std::string expected = AnsiCursor(11, 15) + Ansi("0;37;40", 'm') + Repeated(' ', 52);
  expected += AnsiCursor(12, 15) + " " + AnsiCursor(12, 66) + " ";
  // The left edge at column 15 and "Pizza" at 20 to 24 are four unchanged cells apart, too few for
  // a cursor move, so 1 + 4 + 5 = 10 blanks go out in one run. The right edge is far enough away
  // to get its own move.
  expected += AnsiCursor(13, 15) + Repeated(' ', 10) + AnsiCursor(13, 66) + " ";
  expected += AnsiCursor(14, 15) + " " + AnsiCursor(14, 66) + " ";
  expected += AnsiCursor(15, 15) + Repeated(' ', 52);
  // The cursor goes back to the column after "Pizza", 20 + 5 = 25, and bright yellow is put back.
  expected += AnsiCursor(13, 25) + Ansi("1;33", 'm');
  EXPECT_EQ(TakeSent(), expected);
}

// Closing compares the saved cells with what the screen holds now, not with what the window drew.
// Nothing differs here, so no cell and no colour goes out, but the cursor move is still sent.
TEST_F(WindowTest, AreaThatNoLongerDiffersSendsOnlyTheCursorReturn) {
  DrawMainScreenLike();
  PopupWindow* window = Open(kDoorWindows[3]);
  ASSERT_NE(window, nullptr);
  DoorClearScreen();  // the screen drawn again over the window, as after a chat
  DrawMainScreenLike();
  TakeSent();
  const int row = Screen().CursorRow();
  const int column = Screen().CursorColumn();
  EXPECT_EQ(DoorWindowRemove(window), 1);
  EXPECT_EQ(TakeSent(), AnsiCursor(row, column));
}

// The saved cell is what the restore must bring back, the current one what stands on the screen
// before it; resent tells whether the caller is sent the cell.
struct CellCase {
  const char* name;
  Cell saved;
  Cell current;
  bool resent;
};

TEST_F(WindowTest, BlankCellsCompareByBackgroundOnly) {
  const CellCase cases[] = {
      {"blank, foreground differs", {' ', 0x07}, {' ', 0x0C}, false},
      {"blank, flashing differs", {' ', 0x07}, {' ', 0x87}, false},
      {"blank, bright and flashing differ", {' ', 0x17}, {' ', 0x9E}, false},
      {"zero, foreground differs", {0, 0x07}, {0, 0x02}, false},
      {"blank, background differs", {' ', 0x07}, {' ', 0x17}, true},
      {"saved letter under a blank", {'A', 0x07}, {' ', 0x07}, true},
      {"space and zero", {' ', 0x07}, {0, 0x07}, true},
      {"letter, foreground differs", {'A', 0x07}, {'A', 0x0F}, true},
      {"letter, flashing differs", {'A', 0x07}, {'A', 0x87}, true},
      {"same letter and colour", {'A', 0x1E}, {'A', 0x1E}, false},
  };
  for (const CellCase& cell : cases) {
    StartSession(Mode::kAvatar);
    DoorSetAttribute(0x07);
    DoorSetCursor(1, 1);
    TakeSent();
    // Changes the local screen without sending anything, so the bytes taken below come from the
    // restore alone.
    toolkit::LocalScreen().SetCell(5, 10, cell.current);
    ASSERT_TRUE(toolkit::RestoreArea(10, 5, 10, 5, &cell.saved)) << cell.name;
    // The cursor return goes out even when the cell itself is left alone.
    std::string expected = AvatarCursor(1, 1);
    if (cell.resent) {
      // Colour 7 is already in effect, so a saved cell of 7 needs no colour code before it and
      // none after it. A saved 0x17 needs both: its own before the cell and 7 again after the
      // cursor return.
      std::string colour = cell.saved.attribute == 0x07 ? "" : AvatarColour(cell.saved.attribute);
      expected = AvatarCursor(5, 10) + colour + static_cast<char>(cell.saved.character) + AvatarCursor(1, 1) +
                 (colour.empty() ? "" : AvatarColour(0x07));
    }
    EXPECT_EQ(TakeSent(), expected) << cell.name;
    // The local screen takes the saved cell in full even when the caller was sent nothing, so its
    // attributes stay exact.
    EXPECT_EQ(Screen().At(5, 10), cell.saved) << cell.name;
  }
}

struct GapCase {
  Mode mode;
  int unchanged;
  bool moves;
};

// Unchanged cells are sent again unless a cursor move is shorter. An AVATAR move is 4 bytes, so a
// gap of 4 is resent and one of 5 is jumped. The ANSI move to row 6, column 10 or 11 is 7 bytes,
// so 7 is resent and 8 is jumped.
TEST_F(WindowTest, ShortGapsAreResentLongOnesMovedAcross) {
  const GapCase cases[] = {
      {Mode::kAnsi, 1, false},   {Mode::kAnsi, 7, false},  {Mode::kAnsi, 8, true},
      {Mode::kAvatar, 4, false}, {Mode::kAvatar, 5, true}, {Mode::kAvatar, 0, false},
  };
  for (const GapCase& gap : cases) {
    StartSession(gap.mode);
    DoorSetAttribute(0x07);
    DoorSetCursor(1, 1);
    TakeSent();
    Cell saved[20];
    for (Cell& cell : saved) cell = Cell{'.', 0x07};
    // The first changed cell is in column 2, so a gap of 7 fills columns 3 to 9 and puts the
    // second in column 10.
    const int second = 2 + gap.unchanged + 1;
    toolkit::LocalScreen().SetCell(6, 2, Cell{'X', 0x07});
    toolkit::LocalScreen().SetCell(6, second, Cell{'Y', 0x07});
    // Every other cell is made equal to its saved one; otherwise the blank screen would differ
    // from the dots and there would be no gap.
    for (int column = 1; column <= 20; ++column) {
      if (column != 2 && column != second) toolkit::LocalScreen().SetCell(6, column, saved[column - 1]);
    }
    ASSERT_TRUE(toolkit::RestoreArea(1, 6, 20, 6, saved));
    auto cursor = [&](int row, int column) {
      return gap.mode == Mode::kAvatar ? AvatarCursor(row, column) : AnsiCursor(row, column);
    };
    std::string expected = cursor(6, 2) + ".";
    // Without a move the run holds the gap's cells and the second restored cell, hence the + 1.
    expected += gap.moves ? cursor(6, second) + "." : Repeated('.', gap.unchanged + 1);
    expected += cursor(1, 1);
    EXPECT_EQ(TakeSent(), expected) << (gap.mode == Mode::kAvatar ? "AVATAR " : "ANSI ") << gap.unchanged;
  }
}

// All four cells differ from the blank screen. "a" and "b" share one colour code, and "c" and "d"
// change foreground and background while bright stays on. Going back to 7 must turn bright off, so
// that code starts with a reset.
TEST_F(WindowTest, RestoreSetsEachCellsColourOnlyWhenItChanges) {
  DoorSetAttribute(0x07);
  DoorSetCursor(1, 1);
  TakeSent();
  const Cell saved[] = {{'a', 0x0E}, {'b', 0x0E}, {'c', 0x1F}, {'d', 0x0E}};
  ASSERT_TRUE(toolkit::RestoreArea(1, 2, 4, 2, saved));
  EXPECT_EQ(TakeSent(), AnsiCursor(2, 1) + Ansi("1;33", 'm') + "ab" + Ansi("37;44", 'm') + "c" + Ansi("33;40", 'm') +
                            "d" + AnsiCursor(1, 1) + Ansi("0;37;40", 'm'));
  EXPECT_EQ(CurrentAttribute, 0x07);
  EXPECT_EQ(Screen().Attribute(), 0x07);
}

// The areas are given as left, top, right, bottom: row 24, a right edge before the left, and
// column 0. The area tried for the plain caller is within bounds, so it is the mode that refuses
// it.
TEST_F(WindowTest, RestoreRefusesAreasOutsideTheTextWindow) {
  const Cell saved{};
  EXPECT_FALSE(toolkit::RestoreArea(1, 24, 1, 24, &saved));
  EXPECT_EQ(LastError, kErrorInvalidParameter);
  EXPECT_FALSE(toolkit::RestoreArea(5, 5, 4, 5, &saved));
  EXPECT_FALSE(toolkit::RestoreArea(0, 5, 1, 5, &saved));
  StartSession(Mode::kPlain);
  EXPECT_FALSE(toolkit::RestoreArea(1, 1, 1, 1, &saved));
  EXPECT_EQ(LastError, kErrorNeedsAnsiOrAvatar);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(WindowTest, LocalModeRestoresTheLocalScreenOnly) {
  StartSession(Mode::kLocal);
  DrawMainScreenLike();
  const std::string before = LocalDump();
  const int row = Screen().CursorRow();
  const int column = Screen().CursorColumn();
  PopupWindow* window = Open(kDoorWindows[0]);
  ASSERT_NE(window, nullptr);
  DoorSetAttribute(27);
  DoorSetCursor(11, 18);
  // The text is 45 characters long and fills the inside from column 18 to 62 without touching the
  // frame.
  DoorPrintf("This feature is not implemented at this time.");
  // The cursor is put back by the test, but colour 27 is left in effect, and closing must keep it.
  DoorSetCursor(row, column);
  EXPECT_EQ(DoorWindowRemove(window), 1);
  EXPECT_EQ(LocalDump(), before);
  EXPECT_EQ(CurrentAttribute, 27);
}

// The box from 2,2 to 6,5 has an inside of 3 columns by 2 rows, which is blanked too. For AVATAR
// the clear-area command carries 14, the colour already in effect, so no colour code has to follow
// it as it does in a window with a separate inside colour.
TEST_F(WindowTest, BoxIsDrawnInTheColourInEffect) {
  DoorSetAttribute(14);
  TakeSent();
  EXPECT_EQ(DoorDrawBox(2, 2, 6, 5), 1);
  EXPECT_EQ(TakeSent(), AnsiCursor(2, 2) + kTopLeft + Repeated(kHorizontal, 3) + kTopRight + AnsiCursor(3, 2) +
                            kVertical + "   " + kVertical + AnsiCursor(4, 2) + kVertical + "   " + kVertical +
                            AnsiCursor(5, 2) + kBottomLeft + Repeated(kHorizontal, 3) + kBottomRight);
  EXPECT_EQ(Screen().At(3, 4), (Cell{' ', 14}));

  StartSession(Mode::kAvatar);
  DoorSetAttribute(14);
  TakeSent();
  EXPECT_EQ(DoorDrawBox(2, 2, 6, 5), 1);
  EXPECT_EQ(TakeSent(), AvatarCursor(2, 2) + kTopLeft + AvatarRepeat(kHorizontal, 3) + kTopRight + AvatarCursor(3, 2) +
                            kVertical + AvatarClearArea(14, 2, 3) + AvatarCursor(3, 6) + kVertical +
                            AvatarCursor(4, 2) + kVertical + AvatarCursor(4, 6) + kVertical + AvatarCursor(5, 2) +
                            kBottomLeft + AvatarRepeat(kHorizontal, 3) + kBottomRight);
  EXPECT_EQ(Screen().RowText(4).substr(1, 5), std::string{kVertical} + "   " + kVertical);
  EXPECT_EQ(Screen().RowText(5).substr(1, 5), kBottomLeft + Repeated(kHorizontal, 3) + kBottomRight);
  EXPECT_EQ(CurrentAttribute, 14);
}

// Two columns leave no inside, so columns 5 to 6 are refused even though both are on the screen.
TEST_F(WindowTest, BoxOutsideTheScreenOrInsideOutIsRefused) {
  const BoundsCase cases[] = {
      {"plain caller", Mode::kPlain, 1, 3, 79, 7, kErrorNeedsAnsiOrAvatar},
      {"left 0", Mode::kAnsi, 0, 3, 79, 7, kErrorInvalidParameter},
      {"top 0", Mode::kAnsi, 1, 0, 79, 7, kErrorInvalidParameter},
      {"right 81", Mode::kAnsi, 1, 3, 81, 7, kErrorInvalidParameter},
      {"bottom 26", Mode::kAnsi, 1, 3, 79, 26, kErrorInvalidParameter},
      {"corners swapped", Mode::kAnsi, 79, 7, 1, 3, kErrorInvalidParameter},
      {"no inside", Mode::kAvatar, 5, 5, 6, 9, kErrorInvalidParameter},
  };
  for (const BoundsCase& bounds : cases) {
    StartSession(bounds.mode);
    // The box takes its corners as bytes. The cases stay between 0 and 81, so the casts change no
    // value and the bounds check sees what the table says.
    EXPECT_EQ(DoorDrawBox(static_cast<uint8_t>(bounds.left), static_cast<uint8_t>(bounds.top),
                          static_cast<uint8_t>(bounds.right), static_cast<uint8_t>(bounds.bottom)),
              0)
        << bounds.name;
    EXPECT_EQ(LastError, bounds.last_error) << bounds.name;
    EXPECT_EQ(TakeSent(), "") << bounds.name;
  }
}

}  // namespace
