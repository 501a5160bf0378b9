// Boxes and popup windows: DoorDrawBox, DoorWindowCreate, DoorWindowRemove
// and the area restore behind the last. Drawing goes through the output
// operations (cursor, colour, DoorDisplay), so the caller and LocalScreen see
// the same bytes; the restore reads and writes LocalScreen directly.
#include "toolkit/windows/windows.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/output/drawing.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"
#include "toolkit/screen/terminal_codes.hpp"

namespace toolkit {
namespace {

// The most windows open at once that a reset frees.
constexpr size_t kOpenWindowSlots = 16;
// The windows open now: a session ended in the middle of a dialog (a test)
// frees them at its reset; a door's own session ends with the process.
std::array<PopupWindow*, kOpenWindowSlots> open_windows{};

// The PC's single-line box-drawing characters (code page 437).
struct BoxCharacters {
  char top_left;
  char top_edge;
  char top_right;
  char left_edge;
  char bottom_left;
  char bottom_right;
  char bottom_edge;
  char right_edge;
};

constexpr BoxCharacters kBoxChars{
    static_cast<char>(218), static_cast<char>(196), static_cast<char>(191), static_cast<char>(179),
    static_cast<char>(192), static_cast<char>(217), static_cast<char>(196), static_cast<char>(179),
};

constexpr int kLongestRepeat = 255;
constexpr uint8_t kBackgroundBits = 0x70;
// Unchanged cells a restore sends again rather than moving the cursor across.
constexpr int kAnsiLongestResentGap = 7;
constexpr int kAvatarLongestResentGap = 4;
// Attribute argument meaning "the colour in effect": DoorSetAttribute(-1) does nothing.
constexpr int kColourInEffect = -1;

bool CallerHasAnsiOrAvatar() { return CurrentCallerMode() != CallerMode::kPlain; }

void SendCharacter(char character) { DoorDisplay(&character, 1, true); }

// A run of one character: the AVATAR repeat (25, character, count) for an
// AVATAR caller, in pieces of at most 255; the characters themselves otherwise.
void SendRun(char character, int count) {
  if (CurrentCallerMode() == CallerMode::kAvatar) {
    for (; count > 0; count -= kLongestRepeat) {
      const char repeat[] = {static_cast<char>(kAvatarRepeat), character,
                             static_cast<char>(std::min(count, kLongestRepeat))};
      DoorDisplay(repeat, sizeof repeat, true);
    }
    return;
  }
  char characters[kScreenColumns];
  std::memset(characters, character, sizeof characters);
  for (; count > 0; count -= kScreenColumns) {
    DoorDisplay(characters, static_cast<size_t>(std::min(count, kScreenColumns)), true);
  }
}

// The attribute an AVATAR area fill uses for "the colour in effect": the
// caller's, or the local screen's while no colour has been sent yet.
uint8_t FillAttribute(int attribute) {
  if (attribute != kColourInEffect) return static_cast<uint8_t>(attribute);
  return CurrentAttribute >= 0 ? static_cast<uint8_t>(CurrentAttribute) : LocalScreen().Attribute();
}

// AVATAR 22 12: blanks rows x columns cells from the cursor in the attribute,
// which stays in effect on the caller's terminal (and so in CurrentAttribute).
void SendClearArea(uint8_t attribute, int rows, int columns) {
  const char fill[] = {static_cast<char>(kAvatarIntroducer), static_cast<char>(kAvatarClearArea),
                       static_cast<char>(attribute), static_cast<char>(rows), static_cast<char>(columns)};
  DoorDisplay(fill, sizeof fill, true);
}

// The top row: corner, edge, corner; with a title, the title in its colour
// between two blanks, centred in the edge (an odd spare column to the right).
void DrawTopRow(int row, int left, int inner_width, const char* title, int title_length, int border, int title_colour) {
  DoorSetCursor(row, left);
  DoorSetAttribute(border);
  SendCharacter(kBoxChars.top_left);
  if (title_length > 0) {
    int before = (inner_width - title_length - 2) / 2;
    SendRun(kBoxChars.top_edge, before);
    DoorSetAttribute(title_colour);
    char framed[kScreenColumns];
    framed[0] = ' ';
    std::memcpy(framed + 1, title, static_cast<size_t>(title_length));
    framed[title_length + 1] = ' ';
    DoorDisplay(framed, static_cast<size_t>(title_length + 2), true);
    DoorSetAttribute(border);
    SendRun(kBoxChars.top_edge, inner_width - before - title_length - 2);
  } else {
    SendRun(kBoxChars.top_edge, inner_width);
  }
  SendCharacter(kBoxChars.top_right);
}

// The rows between top and bottom: the side edges in the border colour and a
// blank inside in the inside colour. ANSI sends each row; AVATAR blanks the
// inside with one area fill and then draws only the edges.
void DrawSides(int left, int top, int right, int bottom, int border, int inside) {
  const int inner_width = right - left - 1;
  if (CurrentCallerMode() == CallerMode::kAvatar) {
    DoorSetCursor(top + 1, left);
    SendCharacter(kBoxChars.left_edge);
    SendClearArea(FillAttribute(inside), bottom - top - 1, inner_width);
    DoorSetAttribute(border);
    DoorSetCursor(top + 1, right);
    SendCharacter(kBoxChars.right_edge);
    for (int row = top + 2; row <= bottom - 1; ++row) {
      DoorSetCursor(row, left);
      SendCharacter(kBoxChars.left_edge);
      DoorSetCursor(row, right);
      SendCharacter(kBoxChars.right_edge);
    }
    return;
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    DoorSetCursor(row, left);
    SendCharacter(kBoxChars.left_edge);
    DoorSetAttribute(inside);
    SendRun(' ', inner_width);
    DoorSetAttribute(border);
    SendCharacter(kBoxChars.right_edge);
  }
}

void DrawBottomRow(int row, int left, int inner_width) {
  DoorSetCursor(row, left);
  SendCharacter(kBoxChars.bottom_left);
  SendRun(kBoxChars.bottom_edge, inner_width);
  SendCharacter(kBoxChars.bottom_right);
}

// The title's length as drawn: cut to leave two edge characters and the two
// blanks around it; no title at all when the inside is too narrow for that.
int TitleLength(const char* title, int inner_width) {
  constexpr int kTitleMargin = 4;
  if (title == nullptr || inner_width < kTitleMargin) return 0;
  return static_cast<int>(strnlen(title, static_cast<size_t>(inner_width - kTitleMargin)));
}

// A saved cell and a current cell show the same: the same character, and for
// a blank (space or zero) the same background; any other character needs the
// same attribute as well.
bool LooksTheSame(Cell saved, Cell current) {
  if (saved.character != current.character) return false;
  if (current.character == ' ' || current.character == 0) {
    return ((saved.attribute ^ current.attribute) & kBackgroundBits) == 0;
  }
  return saved.attribute == current.attribute;
}

// Collects the characters of a restore between cursor moves and colour
// changes, so they go to the caller in one write; colours go through
// DoorSetAttribute when a cell's attribute differs from the last one set.
class RestoreSender {
 public:
  void SendCell(Cell cell) {
    if (cell.attribute != last_attribute_) {
      Flush();
      DoorSetAttribute(cell.attribute);
      last_attribute_ = cell.attribute;
    }
    characters_[count_++] = static_cast<char>(cell.character);
    if (count_ == sizeof characters_) Flush();
  }
  void MoveCursor(int row, int column) {
    Flush();
    DoorSetCursor(row, column);
  }
  void Flush() {
    SendToCaller(characters_, count_);
    count_ = 0;
  }

 private:
  char characters_[kScreenColumns];
  size_t count_ = 0;
  int last_attribute_ = -1;  // none set during this restore yet
};

// Sends one row of the area: from each differing cell's left neighbour run
// either a cursor move or, across a short gap, the unchanged cells again.
void SendRowDifferences(RestoreSender& sender, int row, int left, int right, const Cell* saved, const Cell* current) {
  const int longest_gap = CurrentCallerMode() == CallerMode::kAvatar ? kAvatarLongestResentGap : kAnsiLongestResentGap;
  bool first_difference = true;
  for (int scan = left; scan <= right;) {
    int differing = scan;
    while (differing <= right && LooksTheSame(saved[differing - left], current[differing - left])) ++differing;
    if (differing > right) break;
    int from = scan;
    if (first_difference || differing - scan > longest_gap) {
      sender.MoveCursor(row, differing);
      from = differing;
    }
    for (int column = from; column <= differing; ++column) sender.SendCell(saved[column - left]);
    first_difference = false;
    scan = differing + 1;
  }
  sender.Flush();
}

// Notes a window opened or closed, so that a reset frees those left open.
void NoteOpenWindow(PopupWindow* window, bool open) {
  for (PopupWindow*& slot : open_windows) {
    if (slot == (open ? nullptr : window)) {
      slot = open ? window : nullptr;
      return;
    }
  }
}

}  // namespace

bool RestoreArea(int left, int top, int right, int bottom, const Cell* saved_cells) {
  ScreenModel& screen = LocalScreen();
  const uint8_t attribute_before = screen.Attribute();
  const int cursor_row = screen.CursorRow();
  const int cursor_column = screen.CursorColumn();
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kTextWindowRows || left > right || top > bottom) {
    LastError = kErrorInvalidParameter;
    return false;
  }
  if (!CallerHasAnsiOrAvatar()) {
    LastError = kErrorNeedsAnsiOrAvatar;
    return false;
  }
  const int width = right - left + 1;
  const bool local_mode = CurrentLine() == nullptr;
  // What the caller sees now, row by row like the saved cells.
  std::array<Cell, kScreenColumns * kTextWindowRows> current;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const size_t index = static_cast<size_t>((row - top) * width + (column - left));
      current[index] = screen.At(row, column);
      screen.SetCell(row, column, saved_cells[index]);
    }
  }
  if (!local_mode) {
    RestoreSender sender;
    for (int row = top; row <= bottom; ++row) {
      const size_t offset = static_cast<size_t>((row - top) * width);
      SendRowDifferences(sender, row, left, right, saved_cells + offset, current.data() + offset);
    }
    DoorSetCursor(cursor_row, cursor_column);
  }
  DoorSetAttribute(attribute_before);
  return true;
}

void ResetWindows() {
  for (PopupWindow*& window : open_windows) {
    delete window;
    window = nullptr;
  }
}

}  // namespace toolkit

using namespace toolkit;

int DoorDrawBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  EnsureStarted();
  if (!CallerHasAnsiOrAvatar()) {
    LastError = kErrorNeedsAnsiOrAvatar;
    return 0;
  }
  // Corners in the wrong order, or a box without an inside, are refused too.
  if (left == 0 || top == 0 || right > kScreenColumns || bottom > kScreenRows || right < left + 2 || bottom < top + 2) {
    LastError = kErrorInvalidParameter;
    return 0;
  }
  const int inner_width = right - left - 1;
  DrawTopRow(top, left, inner_width, nullptr, 0, kColourInEffect, kColourInEffect);
  DrawSides(left, top, right, bottom, kColourInEffect, kColourInEffect);
  DrawBottomRow(bottom, left, inner_width);
  return 1;
}

PopupWindow* DoorWindowCreate(int left, int top, int right, int bottom, const char* title, uint8_t border_colour,
                              uint8_t title_colour, uint8_t inside_colour, int /*flags*/) {
  EnsureStarted();
  if (!CallerHasAnsiOrAvatar()) {
    LastError = kErrorNeedsAnsiOrAvatar;
    return nullptr;
  }
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || right - left < 2 || bottom - top < 2) {
    LastError = kErrorInvalidParameter;
    return nullptr;
  }
  PopupWindow* window = new (std::nothrow) PopupWindow;
  if (window == nullptr) {
    LastError = kErrorNoMemory;
    return nullptr;
  }
  // Rows 24 and 25 are the status line's: a window must fit the text window.
  if (bottom > kTextWindowRows) {
    LastError = kErrorInvalidParameter;
    delete window;
    return nullptr;
  }
  NoteOpenWindow(window, true);
  window->left = static_cast<uint8_t>(left);
  window->top = static_cast<uint8_t>(top);
  window->right = static_cast<uint8_t>(right);
  window->bottom = static_cast<uint8_t>(bottom);
  const ScreenModel& screen = LocalScreen();
  size_t index = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) window->cells[index++] = screen.At(row, column);
  }

  const int inner_width = right - left - 1;
  DrawTopRow(top, left, inner_width, title, TitleLength(title, inner_width), border_colour, title_colour);
  DrawSides(left, top, right, bottom, border_colour, inside_colour);
  DrawBottomRow(bottom, left, inner_width);
  return window;
}

int DoorWindowRemove(PopupWindow* window) {
  EnsureStarted();
  if (window == nullptr) {
    LastError = kErrorInvalidParameter;
    return 0;
  }
  bool restored = RestoreArea(window->left, window->top, window->right, window->bottom, window->cells.data());
  NoteOpenWindow(window, false);
  delete window;
  return restored ? 1 : 0;
}
