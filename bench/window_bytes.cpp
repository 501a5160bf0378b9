// Bytes on the caller's line for the door's popup windows: each window is
// opened, written in and closed over a screen laid out like the main screen,
// for an ANSI and an AVATAR caller. The counters give the bytes the opening
// and the closing send; the time is that of both together.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel.hpp"
#include "toolkit/line.hpp"
#include "toolkit/local_screen.hpp"

namespace {

// A line that only counts what it is sent and never has a key.
class CountingLine final : public toolkit::Line {
 public:
  bool Write(const uint8_t*, size_t length) override {
    sent += length;
    return true;
  }
  int Read(uint8_t*, size_t, int) override { return 0; }
  size_t sent = 0;
};

struct DoorWindow {
  int left, top, right, bottom;
  const char* title;
  uint8_t border, title_colour, inside;
};

constexpr DoorWindow kDoorWindows[] = {
    {17, 9, 63, 15, "Sorry", 31, 26, 27},
    {17, 9, 63, 15, "FILE NOT FOUND!", 31, 26, 27},
    {15, 11, 66, 15, "Please Pick One", 9, 10, 7},
    {10, 7, 70, 19, "Please Enter Your Preferences", 9, 10, 11},
    {10, 9, 70, 16, "Your search results are:", 9, 10, 11},
};

void PutText(int row, int column, const char* text, uint8_t attribute) {
  for (; *text != '\0' && column <= toolkit::kScreenColumns; ++text, ++column) {
    toolkit::LocalScreen().SetCell(row, column, {static_cast<uint8_t>(*text), attribute});
  }
}

// A single-line frame straight into the model, its inside blank in the same colour.
void PutFrame(int left, int top, int right, int bottom, uint8_t attribute) {
  toolkit::ScreenModel& screen = toolkit::LocalScreen();
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      uint8_t character = ' ';
      bool edge_row = row == top || row == bottom;
      bool edge_column = column == left || column == right;
      if (edge_row && edge_column) {
        character = row == top ? (column == left ? 218 : 191) : (column == left ? 192 : 217);
      } else if (edge_row) {
        character = 196;
      } else if (edge_column) {
        character = 179;
      }
      screen.SetCell(row, column, {character, attribute});
    }
  }
}

// The main screen's layout: its four boxes in blue, a title bar, a menu in
// grey, white and green, a panel of restaurant details in cyan and yellow.
void FillMainScreenLike() {
  PutText(1, 1, "                         Dinoro - the restaurant guide                          ", 0x1F);
  PutFrame(1, 3, 79, 7, 0x01);
  PutFrame(4, 8, 42, 16, 0x01);
  PutFrame(51, 9, 72, 15, 0x01);
  PutFrame(1, 17, 79, 21, 0x01);
  const char* menu[] = {"[R] Redraw Screen", "[C] Choose Restaurant Preferences", "[L] List Restaurants that match",
                        "[D] Download Current Packet", "[M] Make Long Distance Request",
                        "[O] Download Offline Packet Viewer", "[Q] Quit - Exit"};
  for (int item = 0; item < 7; ++item) {
    PutText(9 + item, 6, menu[item], 0x0A);
    PutText(9 + item, 7, menu[item] + 1, 0x0F);
    PutText(9 + item, 8, menu[item] + 2, 0x0A);
  }
  PutText(4, 3, "Restaurants on file: 42        Matching your preferences: 17", 0x0E);
  PutText(5, 3, "Node 1       Time left: 58 minutes", 0x07);
  PutText(10, 53, "View Current", 0x0B);
  for (int key = 1; key <= 5; ++key) PutText(10 + key, 53, "[1] Restaurant Ad", 0x03);
  PutText(18, 3, "Casa Pepe           Mexican      $$     seats 40    no smoking", 0x0E);
  PutText(19, 3, "12 Harbour Road, phone 555-0134, open 11:00 to 23:00", 0x0B);
  PutText(20, 3, "Reservations: yes   Payment: cash, card    Attire: casual", 0x03);
  PutText(22, 3, "Select: ", 0x0F);
  PutText(16, 44, "[H] Help", 0x08);
}

void StartSession(bool avatar, CountingLine** line) {
  toolkit::ResetKernelForTest();
  toolkit::ResetLocalScreen();
  std::memset(&DoorControl, 0, sizeof DoorControl);
  DoorControl.TimeLeft = 60;
  DoorControl.ScreenLength = 23;
  DoorControl.SerialBps = 38400;
  DoorControl.AnsiMode = true;
  DoorControl.AvatarMode = avatar;
  auto counting = std::make_unique<CountingLine>();
  *line = counting.get();
  toolkit::SetCurrentLine(std::move(counting));
  toolkit::StartKernelForTest();
  FillMainScreenLike();
  DoorSetCursor(22, 11);
  DoorSetAttribute(0x0F);
}

void WindowOpenAndClose(benchmark::State& state) {
  const DoorWindow& window = kDoorWindows[state.range(0)];
  const bool avatar = state.range(1) != 0;
  CountingLine* line = nullptr;
  StartSession(avatar, &line);
  size_t open_bytes = 0;
  size_t close_bytes = 0;
  for (auto _ : state) {
    line->sent = 0;
    PopupWindow* popup = DoorWindowCreate(window.left, window.top, window.right, window.bottom, window.title,
                                          window.border, window.title_colour, window.inside, 0);
    open_bytes = line->sent;
    DoorSetAttribute(window.inside);
    DoorSetCursor(window.top + 2, window.left + 2);
    DoorDisplayString("A line of text written inside the window");
    line->sent = 0;
    DoorWindowRemove(popup);
    close_bytes = line->sent;
  }
  state.SetLabel(std::string(window.title) + (avatar ? " / AVATAR" : " / ANSI"));
  state.counters["open_bytes"] = static_cast<double>(open_bytes);
  state.counters["close_bytes"] = static_cast<double>(close_bytes);
  toolkit::ResetKernelForTest();
}

BENCHMARK(WindowOpenAndClose)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->ArgNames({"window", "avatar"});

}  // namespace

BENCHMARK_MAIN();
