// Fuzz target for the ANSI and AVATAR interpreter. Each input is fed to one
// screen model whole and to another in pieces; afterwards both must agree,
// the cursor must stand in the text window, the dumps must be 25 rows of 80
// cells, and the status line (rows 24-25) must be as it was.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random inputs made from its dictionary of tokens:
//   terminal_interpreter_fuzz [inputs (20000)] [seed]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

namespace {

using toolkit::Cell;
using toolkit::ScreenModel;
using toolkit::TerminalInterpreter;

constexpr Cell kStatusMark{'#', 0x70};

// Stops the run: a broken invariant is the fault the fuzzer looks for.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "terminal interpreter invariant broken: %s\n", what);
  std::abort();
}

struct Terminal {
  ScreenModel screen;
  TerminalInterpreter interpreter{screen};

  Terminal() {
    for (int row = toolkit::kTextWindowRows + 1; row <= toolkit::kScreenRows; ++row) {
      for (int column = 1; column <= toolkit::kScreenColumns; ++column) screen.SetCell(row, column, kStatusMark);
    }
  }
};

// The cursor stands in the text window, whatever bytes came.
void CheckCursor(const ScreenModel& screen) {
  Require(screen.CursorRow() >= 1 && screen.CursorRow() <= toolkit::kTextWindowRows, "cursor row in the text window");
  Require(screen.CursorColumn() >= 1 && screen.CursorColumn() <= toolkit::kScreenColumns,
          "cursor column on the screen");
}

// The model's shape and bounds, whatever bytes came.
void CheckInvariant(const ScreenModel& screen) {
  CheckCursor(screen);
  const std::string text = screen.TextDump();
  const std::string attributes = screen.AttributeDump();
  Require(text.size() == static_cast<size_t>(toolkit::kScreenRows * (toolkit::kScreenColumns + 1)),
          "text dump is 25 x 80");
  Require(attributes.size() == static_cast<size_t>(toolkit::kScreenRows * (2 * toolkit::kScreenColumns + 1)),
          "attribute dump is 25 x 80");
  for (int row = 1; row <= toolkit::kScreenRows; ++row) {
    Require(text[static_cast<size_t>(row * (toolkit::kScreenColumns + 1) - 1)] == '\n',
            "text dump rows end in a line feed");
  }
  for (int row = toolkit::kTextWindowRows + 1; row <= toolkit::kScreenRows; ++row) {
    for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
      Require(screen.At(row, column) == kStatusMark, "status line untouched");
    }
  }
}

// Everything that feeding may change, for comparing two models.
std::string Snapshot(const Terminal& terminal) {
  const ScreenModel& screen = terminal.screen;
  return screen.TextDump() + screen.AttributeDump() + std::to_string(screen.CursorRow()) + "," +
         std::to_string(screen.CursorColumn()) + "," + std::to_string(screen.Attribute()) + "," +
         std::to_string(screen.WrapPending()) + "," + std::to_string(terminal.interpreter.AttributeChanges());
}

// Feeds the input whole and cut at the given ascending points; both models must agree and hold.
void RunInput(const uint8_t* data, size_t size, const std::vector<size_t>& cuts) {
  Terminal whole;
  whole.interpreter.Feed(data, size);
  CheckInvariant(whole.screen);

  Terminal pieces;
  size_t start = 0;
  for (size_t cut : cuts) {
    pieces.interpreter.Feed(data + start, cut - start);
    CheckCursor(pieces.screen);
    start = cut;
  }
  pieces.interpreter.Feed(data + start, size - start);
  CheckInvariant(pieces.screen);
  Require(Snapshot(whole) == Snapshot(pieces), "a split feed gives the same model as a whole one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size, fuzz_campaign::CutsFromInput(data, size, 16));
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 4096;

// Up to eight ascending cut points inside an input of the given size.
std::vector<size_t> RandomCuts(std::mt19937& generator, size_t size) {
  std::vector<size_t> cuts;
  if (size < 2) return cuts;
  const int count = std::uniform_int_distribution<int>(0, 8)(generator);
  std::uniform_int_distribution<size_t> point(1, size - 1);
  for (int index = 0; index < count; ++index) cuts.push_back(point(generator));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

// Checks one input of the campaign, cut at random points.
void RunWithRandomCuts(std::mt19937& generator, const uint8_t* data, size_t size) {
  RunInput(data, size, RandomCuts(generator, size));
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261222, "terminal_interpreter_fuzz", kLongestInput,
                                    "the model held", RunWithRandomCuts);
}

#endif
