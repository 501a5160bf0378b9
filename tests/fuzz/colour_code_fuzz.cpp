// Fuzz target for DoorPrintf's colour codes. The input is a text (up to its
// first zero byte, with no escape or AVATAR lead bytes) printed by
// DoorPrintf to an ANSI caller: what the caller's
// terminal shows must be what LocalScreen holds, characters, colours and
// cursor. Its first bytes also give a colour change: from an attribute (or
// from none known) to another, the ANSI sequence built for it must be no
// longer than its bound and must bring a terminal in any attribute, or in
// the one known, to the attribute asked for; a colour code's parse stops
// inside its text.
//
// Built with -DDINORO_LIBFUZZER and -fsanitize=fuzzer, libFuzzer drives
// LLVMFuzzerTestOneInput. Otherwise main() runs a bounded, deterministic
// campaign of random texts made from its dictionary of colour words:
//   colour_code_fuzz [inputs (20000)] [seed]
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "tests/fuzz/fuzz_campaign.hpp"
#include "tests/fuzz/fuzz_toolkit.hpp"
#include "toolkit/output/output_buffer.hpp"
#include "toolkit/screen/colour_code.hpp"

namespace {

using fuzz_toolkit::Require;

// The change from current (-1: unknown, the terminal then in attribute start) to next.
void CheckColourChange(int16_t current, uint8_t next, uint8_t start) {
  char sequence[toolkit::kMaxAnsiColourChange + 1] = {};
  const size_t length = toolkit::BuildAnsiColourChange(current, next, sequence);
  Require(length <= toolkit::kMaxAnsiColourChange, "a colour change is no longer than its bound");
  toolkit::ScreenModel screen;
  toolkit::TerminalInterpreter terminal(screen);
  screen.SetAttribute(current < 0 ? start : static_cast<uint8_t>(current));
  terminal.Feed(reinterpret_cast<const uint8_t*>(sequence), length);
  Require(screen.Attribute() == next, "a colour change brings the terminal to the attribute asked for");
}

// Every colour code's parse stops inside the text.
void CheckParseStops(const std::string& text) {
  for (size_t at = text.find(toolkit::kColourDelimiter); at != std::string::npos;
       at = text.find(toolkit::kColourDelimiter, at + 1)) {
    size_t stop = 0;
    toolkit::ParseColourCode(text.c_str() + at + 1, &stop);
    Require(stop <= text.size() - at - 1, "a colour code's parse stops inside its text");
  }
}

// Prints the text to an ANSI caller and compares the two screens.
void CheckPrinted(const std::string& text) {
  std::string sent;
  fuzz_toolkit::StartToolkit(&sent);
  DoorPrintf("%s", text.c_str());
  toolkit::FlushCallerOutput();
  fuzz_toolkit::CallerView caller;
  fuzz_toolkit::RequireCallerSeesLocalScreen(caller, sent);
}

void RunInput(const uint8_t* data, size_t size) {
  if (size >= 3) CheckColourChange(data[0] & 1 ? -1 : data[1], data[2], data[1]);
  std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  for (char& character : text) character = fuzz_toolkit::TextCharacter(character);
  CheckParseStops(text);
  CheckPrinted(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  return 0;
}

#ifndef DINORO_LIBFUZZER

namespace {

constexpr size_t kLongestInput = 700;

// The input, and every colour change from a random attribute.
void RunWithRandomChange(std::mt19937& generator, const uint8_t* data, size_t size) {
  std::uniform_int_distribution<int> attribute(0, 255);
  CheckColourChange(static_cast<int16_t>(attribute(generator) - 1), static_cast<uint8_t>(attribute(generator)),
                    static_cast<uint8_t>(attribute(generator)));
  RunInput(data, size);
}

}  // namespace

int main(int argument_count, char** arguments) {
  return fuzz_campaign::RunCampaign(argument_count, arguments, 20261228, "colour_code_fuzz", kLongestInput,
                                    "the caller saw the local screen", RunWithRandomChange);
}

#endif
