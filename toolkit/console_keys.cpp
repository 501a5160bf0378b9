// Console key decoding: xterm and VT220 function and cursor key sequences.
#include "toolkit/console_keys.hpp"

#include "toolkit/terminal_codes.hpp"

namespace toolkit {
namespace {

// "ESC [ n ~" numbers of F1 to F10 (11-15, 17-21).
int FunctionKeyOfTildeNumber(int number) {
  if (number >= 11 && number <= 15) return kConsoleF1 + number - 11;
  // The numbers skip 16, so 12 is taken off instead of 11: 17 gives kConsoleF1 + 5, which is F6,
  // and 21 gives kConsoleF10.
  if (number >= 17 && number <= 21) return kConsoleF1 + number - 12;
  return kConsoleUnknown;
}

// Serves both the "ESC [" and "ESC O" forms; parameters before the letter do not change the key.
int KeyOfFinalByte(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kConsoleUp;
    case 'B': return kConsoleDown;
    case 'C': return kConsoleRight;
    case 'D': return kConsoleLeft;
    case 'P': return kConsoleF1;
    case 'Q': return kConsoleF1 + 1;
    case 'R': return kConsoleF1 + 2;
    case 'S': return kConsoleF1 + 3;
    default: return kConsoleUnknown;
  }
}

}  // namespace

size_t DecodeConsoleKey(const uint8_t* bytes, size_t length, int* key) {
  if (length == 0) {
    *key = kConsoleUnknown;
    return 0;
  }
  // An Escape that starts no known sequence is a key itself. Only one byte is used, so what
  // follows it is decoded by the next call.
  if (bytes[0] != kEscape || length == 1 || (bytes[1] != '[' && bytes[1] != 'O')) {
    *key = bytes[0];
    return 1;
  }
  // ESC [ parameters final, or ESC O final.
  size_t position = 2;
  int number = 0;
  // The range '0' to '?' also takes in separators such as ';', which are skipped. The limit stops
  // number at four digits, so a long run cannot overflow it.
  while (position < length && bytes[position] >= '0' && bytes[position] <= '?') {
    if (bytes[position] >= '0' && bytes[position] <= '9' && number < 1000) number = number * 10 + (bytes[position] - '0');
    ++position;
  }
  if (position == length) {
    *key = kConsoleUnknown;
    return length;
  }
  uint8_t final_byte = bytes[position];
  *key = final_byte == '~' ? FunctionKeyOfTildeNumber(number) : KeyOfFinalByte(final_byte);
  return position + 1;
}

}  // namespace toolkit
