// Colour codes ("`bright white on blue`") and ANSI colour changes.
#include "toolkit/screen/colour_code.hpp"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dos_names.hpp"

namespace toolkit {
namespace {

// Turns the words of a colour code into a PC attribute byte, and the step between two attributes
// into an ANSI sequence. Parsing looks each word up in one table whose order matters: the first
// eight positions are the PC colour numbers themselves. Both directions share the bright and
// flashing bits, and neither keeps state between calls.
constexpr size_t kColourNameSlot = 33;
constexpr size_t kComparedLength = 39;

constexpr std::array<const char*, 12> kColourNames = {"BLACK",  "BLUE",  "GREEN", "CYAN", "RED",    "MAGENTA",
                                                      "YELLOW", "WHITE", "BROWN", "GREY", "BRIGHT", "FLASHING"};
constexpr int kBrownIndex = 8;
constexpr int kGreyIndex = 9;
constexpr int kBrightIndex = 10;
constexpr int kFlashingIndex = 11;

constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kFlashingBit = 0x80;

// NUL counts as a separator so that the word scan also stops at the end of the text.
bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == kColourDelimiter || c == '\0'; }

// Index of a word in kColourNames (first 39 characters, upper case), -1 if none.
int ColourNameIndex(const char* word, size_t length) {
  // Zero filled and longer than the most that is copied, so the word always ends in NUL for
  // strcmp.
  char upper[kColourNameSlot + kComparedLength] = {};
  size_t compared = length < kComparedLength ? length : kComparedLength;
  for (size_t i = 0; i < compared; ++i) upper[i] = platform::RaiseCase(word[i]);
  for (size_t index = 0; index < kColourNames.size(); ++index) {
    if (std::strcmp(upper, kColourNames[index]) == 0) return static_cast<int>(index);
  }
  return -1;
}

// BROWN and YELLOW both give 6, GREY and WHITE both give 7; only the bright bit tells shades
// apart.
int ColourOfIndex(int index) {
  if (index == kBrownIndex) return 6;
  if (index == kGreyIndex) return 7;
  return index;
}

}  // namespace

// Unknown words such as "on" are skipped. "bright white on blue" goes 0x07, 0x0F, 0x0F, then 0x1F.
uint8_t ParseColourCode(const char* text, size_t* stop) {
  uint8_t attribute = 7;
  bool foreground_seen = false;
  size_t position = 0;
  while (text[position] != '\0' && text[position] != kColourDelimiter) {
    if (text[position] == ' ' || text[position] == '\t') {
      ++position;
      continue;
    }
    size_t start = position;
    while (!IsWordSeparator(text[position])) ++position;
    int index = ColourNameIndex(text + start, position - start);
    if (index == kBrightIndex) {
      attribute |= kBrightBit;
    } else if (index == kFlashingIndex) {
      attribute |= kFlashingBit;
    } else if (index >= 0) {
      int colour = ColourOfIndex(index);
      if (!foreground_seen) {
        // The masks spare the bright and flashing bits, so those words may stand before or after
        // the colours.
        attribute = static_cast<uint8_t>((attribute & ~0x07) | colour);
        foreground_seen = true;
      } else {
        // Every colour after the first lands here, so the last one named is the background.
        attribute = static_cast<uint8_t>((attribute & ~0x70) | (colour << 4));
      }
    }
  }
  *stop = position;
  return attribute;
}

size_t BuildAnsiColourChange(int16_t current, uint8_t next, char* out) {
  int parameters[5];
  int count = 0;
  bool next_flashing = (next & kFlashingBit) != 0;
  bool next_bright = (next & kBrightBit) != 0;
  // Flashing and bright are only ever switched off by a full reset (0).
  bool reset = current < 0 || ((current & kFlashingBit) && !next_flashing) || ((current & kBrightBit) && !next_bright);
  if (reset) {
    // The reset also loses the colours, so both must be sent again: 0x1F to 0x07 gives 0;37;40.
    current = -1;
    parameters[count++] = 0;
    if (next_flashing) parameters[count++] = 5;
    if (next_bright) parameters[count++] = 1;
  } else {
    if (next_flashing && !(current & kFlashingBit)) parameters[count++] = 5;
    if (next_bright && !(current & kBrightBit)) parameters[count++] = 1;
  }
  if (current < 0 || (current & 0x07) != (next & 0x07)) parameters[count++] = 30 + kAnsiColourOfPc[next & 0x07];
  if (current < 0 || (current & 0x70) != (next & 0x70)) parameters[count++] = 40 + kAnsiColourOfPc[(next >> 4) & 0x07];
  if (count == 0) return 0;

  size_t length = 0;
  out[length++] = '\x1b';
  out[length++] = '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out[length++] = ';';
    // The NUL snprintf adds is overwritten by the next ';' or the 'm', so out is not terminated.
    // The longest result, with all five parameters, is 14 bytes.
    length += static_cast<size_t>(std::snprintf(out + length, kMaxAnsiColourChange - length, "%d", parameters[i]));
  }
  out[length++] = 'm';
  return length;
}

}  // namespace toolkit
