// Bytes on the caller's line for the door's popup windows: each window is
// opened, written in and closed over the door's main screen, for an ANSI and
// an AVATAR caller. The counters give the bytes the opening
// and the closing send; the time is that of both together.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>

#include "door_core/main_screen.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"
#include "toolkit/startup/startup.hpp"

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

void StartSession(bool avatar, CountingLine** line) {
  toolkit::ResetSession();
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
  door::DrawMainScreen();
  toolkit::FlushCallerOutput();
}

// The bytes the door has sent since the count was last taken: what its
// output buffer holds goes to the line first, as it does when the door
// next waits for the caller.
size_t TakeSent(CountingLine& line) {
  toolkit::FlushCallerOutput();
  return std::exchange(line.sent, 0);
}

void WindowOpenAndClose(benchmark::State& state) {
  const DoorWindow& window = kDoorWindows[state.range(0)];
  const bool avatar = state.range(1) != 0;
  CountingLine* line = nullptr;
  StartSession(avatar, &line);
  size_t open_bytes = 0;
  size_t close_bytes = 0;
  for (auto _ : state) {
    TakeSent(*line);
    PopupWindow* popup = DoorWindowCreate(window.left, window.top, window.right, window.bottom, window.title,
                                          window.border, window.title_colour, window.inside, 0);
    open_bytes = TakeSent(*line);
    DoorSetAttribute(window.inside);
    DoorSetCursor(window.top + 2, window.left + 2);
    DoorDisplayString("A line of text written inside the window");
    TakeSent(*line);
    DoorWindowRemove(popup);
    close_bytes = TakeSent(*line);
  }
  state.SetLabel(std::string(window.title) + (avatar ? " / AVATAR" : " / ANSI"));
  state.counters["open_bytes"] = static_cast<double>(open_bytes);
  state.counters["close_bytes"] = static_cast<double>(close_bytes);
  toolkit::ResetSession();
}

BENCHMARK(WindowOpenAndClose)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->ArgNames({"window", "avatar"});

}  // namespace

BENCHMARK_MAIN();
