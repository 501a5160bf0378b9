// Fuzz target for popup windows: windows opened with random bounds (inside
// the screen, at its edges and outside it), text printed between, and every
// window removed again in the order the door removes them (the last opened
// first). After every step the caller's screen must show what LocalScreen
// holds; a window refused changes neither; a window removed puts back in its
// area what the area held when it opened, and leaves the rest alone.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random inputs made from its dictionary of steps:
//   windows_fuzz [inputs (20000)] [seed]
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace {

using fuzz_toolkit::Require;

constexpr size_t kMostWindows = 12;

// A window open, and the screen it opened over.
struct OpenWindow {
  PopupWindow* window;
  toolkit::ScreenModel screen_before;
};

// A screen's text window, characters and colours.
std::string TextWindow(const toolkit::ScreenModel& screen) {
  return screen.TextDump(1, toolkit::kTextWindowRows) + screen.AttributeDump(1, toolkit::kTextWindowRows);
}

// A bound from a byte: mostly inside the screen, sometimes just outside or far off.
int Bound(uint8_t byte) { return static_cast<int>(byte % 96) - 8; }

// Reads the steps from the input: 'o' opens a window (four bounds, three
// colours and a title length follow), 'r' removes the last one, any other
// byte is printed.
class Steps {
 public:
  Steps(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Run() {
    DoorPrintf("`bright white on blue`Under the windows\r\n`grey on black`");
    toolkit::FlushCallerOutput();
    fuzz_toolkit::RequireCallerSeesLocalScreen(caller_, sent_);
    while (at_ < size_) {
      const uint8_t step = data_[at_++];
      if (step == 'o') {
        Open();
      } else if (step == 'r') {
        RemoveLast();
      } else {
        const char text[2] = {fuzz_toolkit::TextCharacter(static_cast<char>(step)), '\0'};
        DoorDisplayString(text);
      }
      toolkit::FlushCallerOutput();
      fuzz_toolkit::RequireCallerSeesLocalScreen(caller_, sent_);
    }
    while (!open_.empty()) {
      RemoveLast();
      toolkit::FlushCallerOutput();
      fuzz_toolkit::RequireCallerSeesLocalScreen(caller_, sent_);
    }
  }

  std::string sent_;

 private:
  fuzz_toolkit::CallerView caller_;
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

  void Open() {
    const int left = Bound(Next());
    const int top = Bound(Next());
    const int right = Bound(Next());
    const int bottom = Bound(Next());
    const uint8_t border = Next();
    const uint8_t title_colour = Next();
    const uint8_t inside = Next();
    const std::string title(Next() % 90, 'T');
    if (open_.size() >= kMostWindows) return;
    const toolkit::ScreenModel before = toolkit::LocalScreen();
    PopupWindow* window = DoorWindowCreate(left, top, right, bottom, title.empty() ? nullptr : title.c_str(), border,
                                           title_colour, inside, 0);
    if (window == nullptr) {
      Require(TextWindow(toolkit::LocalScreen()) == TextWindow(before), "a window refused changes nothing");
      return;
    }
    Require(window->left >= 1 && window->right <= toolkit::kScreenColumns && window->top >= 1 &&
                window->bottom <= toolkit::kTextWindowRows && window->left <= window->right &&
                window->top <= window->bottom,
            "a window lies inside the text window");
    open_.push_back({window, before});
  }

  // Removes the last window opened: its area shows again what it covered
  // when it opened, and the rest of the screen is as it was.
  void RemoveLast() {
    if (open_.empty()) return;
    const OpenWindow last = open_.back();
    open_.pop_back();
    const toolkit::ScreenModel before_removal = toolkit::LocalScreen();
    const PopupWindow area = *last.window;
    DoorWindowRemove(last.window);
    for (int row = 1; row <= toolkit::kTextWindowRows; ++row) {
      for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
        const bool covered = row >= area.top && row <= area.bottom && column >= area.left && column <= area.right;
        const toolkit::ScreenModel& expected = covered ? last.screen_before : before_removal;
        Require(toolkit::LocalScreen().At(row, column) == expected.At(row, column),
                "a window removed puts back what it covered and leaves the rest");
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  std::vector<OpenWindow> open_;
};

void RunInput(const uint8_t* data, size_t size) {
  Steps steps(data, size);
  fuzz_toolkit::StartToolkit(&steps.sent_);
  steps.Run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 256;

// Checks one input as it is.
void RunAsItIs(std::mt19937&, const uint8_t* data, size_t size) { RunInput(data, size); }

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261231, "windows_fuzz", kLongestInput,
                                    "every window put back the screen it covered", RunAsItIs);
}

#endif
